#include "ocr/paddle/recognition.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "ocr/line_geometry.h"
#include "ocr/paddle/line_ink.h"
#include "ocr/paddle/resize.h"
#include "ocr/paddle/rounding.h"
#include "ocr/paddle/underscore_gap.h"

namespace tavrin::paddle {
namespace {

AppError unexpected_output() { return AppError::recognition("unexpected recognition output"); }

// Which ends of its line a word is at.
struct LineEnds {
  bool first = false;
  bool last = false;
};

// The pixels of a line's box and which of them are its ink.
struct LinePixels {
  const RgbImage& region;
  LineInk ink;
  // The middle rows, where every glyph has its body.
  Span body;
};

LinePixels line_pixels(const RgbImage& region, const Rect& line) {
  const Span rows = rows_of(region, line);
  return {region, line_ink(region, line), {rows.begin + rows.size() * 3 / 10, rows.begin + rows.size() * 7 / 10}};
}

// Where a word lies in the line: every output step covers the same share of the crop's
// width, so a word's steps give its columns. Its first and last steps fall inside its
// first and last glyphs, so half a step is added on each side, and a wide glyph ("W", "m")
// read near its middle takes up to one step more, as far as its ink goes. Kept inside the
// line's box; a line that reaches a side of the region gives its word at that side the rest
// of the box, so that a word the side may cut still reaches it (the cut glyph is read or not
// at all).
Rect word_box(const DecodedWord& word, const CropRect& crop, std::uint32_t steps, const Rect& line, LineEnds ends,
              const LinePixels& pixels) {
  const double step_width = static_cast<double>(crop.width()) / std::max<std::uint32_t>(steps, 1);
  const double left = crop.left + (word.first_step - 0.5) * step_width;
  const double right = crop.left + (word.last_step + 1.5) * step_width;
  const std::int64_t line_right = std::min<std::int64_t>(std::int64_t{line.x} + line.width, pixels.region.width);
  const std::int64_t line_left = std::max<std::int64_t>(line.x, 0);
  const auto inked = [&](std::int64_t column) {
    return column_has_ink(pixels.region, static_cast<std::uint32_t>(column), pixels.body, pixels.ink);
  };
  // Never into the line height beside the region's sides, where ink past a box is how a cut
  // name is told (detect/cut_by_region.h).
  const std::int64_t side_margin = std::int64_t{line.height} + 1;
  std::int64_t x = std::clamp<std::int64_t>(std::llround(left), line_left, line_right);
  const std::int64_t farthest_left = std::max<std::int64_t>({line_left, side_margin, std::llround(left - step_width)});
  while (x > farthest_left && inked(x - 1)) --x;
  std::int64_t end = std::clamp<std::int64_t>(std::llround(right), x, line_right);
  const std::int64_t farthest_right = std::min<std::int64_t>(
      {line_right, std::int64_t{pixels.region.width} - side_margin, std::llround(right + step_width)});
  while (end < farthest_right && inked(end)) ++end;
  if (ends.first) x = line.x;
  if (ends.last) end = std::int64_t{line.x} + line.width;
  return {static_cast<std::int32_t>(x), line.y, static_cast<std::uint32_t>(end - x), line.height};
}

// Where each word starts in the decoded text; the words are its runs of name characters in
// order.
std::vector<std::size_t> word_offsets(const DecodedText& decoded) {
  std::vector<std::size_t> offsets;
  std::size_t at = 0;
  for (const DecodedWord& word : decoded.words) {
    at = decoded.text.find(word.text, at);
    offsets.push_back(at);
    at += word.text.size();
  }
  return offsets;
}

bool is_blank_text(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// Two words a blank parts whose gap shows an underscore's stroke are one word with it.
void join_words_over_underscores(DecodedText& decoded, const CropRect& crop, std::uint32_t steps, const Rect& box,
                                 const LinePixels& pixels) {
  const double step_width = static_cast<double>(crop.width()) / std::max<std::uint32_t>(steps, 1);
  for (std::size_t i = 0; i + 1 < decoded.words.size();) {
    const std::vector<std::size_t> offsets = word_offsets(decoded);
    DecodedWord& left = decoded.words[i];
    const DecodedWord& right = decoded.words[i + 1];
    const std::size_t gap_start = offsets[i] + left.text.size();
    if (offsets[i + 1] == std::string::npos || gap_start > offsets[i + 1]) return;
    const std::string_view between = std::string_view(decoded.text).substr(gap_start, offsets[i + 1] - gap_start);
    const auto gap_left = static_cast<std::uint32_t>(std::lround(crop.left + (left.last_step + 1) * step_width));
    const auto gap_right = static_cast<std::uint32_t>(std::lround(crop.left + right.first_step * step_width));
    if (!is_blank_text(between) || !gap_holds_an_underscore(pixels.region, box, pixels.ink, gap_left, gap_right)) {
      ++i;
      continue;
    }
    decoded.text.replace(gap_start, between.size(), "_");
    left.text += "_" + right.text;
    // The underscore was drawn across the steps between the two words.
    left.chars.push_back({left.last_step + 1, std::max(left.last_step + 2, right.first_step) - 1, 0.0f});
    left.last_step = right.last_step;
    left.choices.push_back({ClassChoice{'_', 0.0f}});
    left.choices.insert(left.choices.end(), right.choices.begin(), right.choices.end());
    left.chars.insert(left.chars.end(), right.chars.begin(), right.chars.end());
    decoded.words.erase(decoded.words.begin() + static_cast<std::ptrdiff_t>(i) + 1);
  }
}

// A break this probable between two characters was most likely there. Inside a name read
// whole the recogniser gives a break next to nothing (under 0.005 nearly always), except beside
// an underscore or between two glyphs with wide sides; between two words it passed over, 0.05
// and more.
constexpr float likely_break = 0.08f;
// A run shorter than a name is more often a wide glyph's side ("Dune_Basalt" and "1") than a
// word.
constexpr std::size_t shortest_run = 3;

// Where `word` may be two words run together: after each character where a break was likely
// and that neither is nor comes before an underscore (a blank beside one is its empty half),
// with runs of at least `shortest_run` characters on both sides.
std::vector<std::size_t> likely_break_positions(const DecodedWord& word) {
  std::vector<std::size_t> after;
  std::size_t run_begin = 0;
  for (std::size_t i = 0; i + 1 < word.text.size() && i < word.chars.size(); ++i) {
    if (word.chars[i].break_after < likely_break || word.text[i] == '_' || word.text[i + 1] == '_') continue;
    if (i + 1 - run_begin < shortest_run || word.text.size() - (i + 1) < shortest_run) continue;
    after.push_back(i);
    run_begin = i + 1;
  }
  return after;
}

// The runs of `word` between its likely breaks, each placed by its own steps.
std::vector<OcrWord> parts_of(const DecodedWord& word, const CropRect& crop, std::uint32_t steps, const Rect& line,
                              LineEnds ends, const LinePixels& pixels) {
  std::vector<OcrWord> parts;
  const std::vector<std::size_t> breaks = likely_break_positions(word);
  if (breaks.empty() || word.chars.size() != word.text.size() || word.choices.size() != word.text.size()) return parts;
  std::size_t begin = 0;
  for (std::size_t p = 0; p <= breaks.size(); ++p) {
    const std::size_t end = p < breaks.size() ? breaks[p] + 1 : word.text.size();
    const DecodedWord run{
        word.text.substr(begin, end - begin), word.chars[begin].first_step, word.chars[end - 1].last_step, {}, {}};
    const LineEnds run_ends{ends.first && begin == 0, ends.last && end == word.text.size()};
    const auto choices_begin = word.choices.begin() + static_cast<std::ptrdiff_t>(begin);
    parts.push_back({run.text,
                     word_box(run, crop, steps, line, run_ends, pixels),
                     {choices_begin, choices_begin + static_cast<std::ptrdiff_t>(end - begin)},
                     {}});
    begin = end;
  }
  return parts;
}

OcrLine line_of(DecodedText decoded, const RgbImage& region, const CropRect& crop, std::uint32_t steps,
                const Rect& box) {
  const LinePixels pixels = line_pixels(region, box);
  join_words_over_underscores(decoded, crop, steps, box, pixels);
  OcrLine line{std::move(decoded.text), box, {}};
  // Up to a few pixels short: the detector's map fades at the region's border.
  constexpr std::int64_t near_the_side = 3;
  const bool at_left = box.x <= near_the_side;
  const bool at_right = std::int64_t{box.x} + box.width >= std::int64_t{region.width} - near_the_side;
  for (std::size_t i = 0; i < decoded.words.size(); ++i) {
    DecodedWord& word = decoded.words[i];
    const LineEnds ends{at_left && i == 0, at_right && i + 1 == decoded.words.size()};
    const Rect place = word_box(word, crop, steps, box, ends, pixels);
    std::vector<OcrWord> parts = parts_of(word, crop, steps, box, ends, pixels);
    line.words.push_back({std::move(word.text), place, std::move(word.choices), std::move(parts)});
  }
  return line;
}

}  // namespace

std::optional<CropRect> crop_rect(const Rect& box, std::uint32_t region_width, std::uint32_t region_height,
                                  const RecognizerConfig& config) {
  const std::int64_t pad = config.crop_padding;
  const std::int64_t left = std::max<std::int64_t>(std::int64_t{box.x} - pad, 0);
  const std::int64_t top = std::max<std::int64_t>(std::int64_t{box.y} - pad, 0);
  // x + width saturates at the 32-bit range before the padding is added.
  const std::int64_t box_right =
      std::min<std::int64_t>(std::int64_t{box.x} + box.width, std::numeric_limits<std::int32_t>::max());
  const std::int64_t box_bottom =
      std::min<std::int64_t>(std::int64_t{box.y} + box.height, std::numeric_limits<std::int32_t>::max());
  const std::int64_t right = std::min<std::int64_t>(std::max<std::int64_t>(box_right + pad, 0), region_width);
  const std::int64_t bottom = std::min<std::int64_t>(std::max<std::int64_t>(box_bottom + pad, 0), region_height);
  if (right <= left || bottom <= top) return std::nullopt;
  return CropRect{static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top), static_cast<std::uint32_t>(right),
                  static_cast<std::uint32_t>(bottom)};
}

std::uint32_t target_width(std::uint32_t crop_width, std::uint32_t crop_height, const RecognizerConfig& config) {
  const float ratio = static_cast<float>(crop_width) / static_cast<float>(crop_height);
  const std::uint32_t width = round_to_u32(static_cast<float>(config.height) * ratio);
  return std::clamp(width, config.min_width, config.max_width);
}

std::optional<ImageTensor> recognizer_input(const RgbImage& region, const Rect& box, const RecognizerConfig& config) {
  const auto rect = crop_rect(box, region.width, region.height, config);
  if (!rect) return std::nullopt;
  const RgbImage cropped = crop(region, rect->left, rect->top, rect->width(), rect->height());
  const std::uint32_t width = target_width(rect->width(), rect->height(), config);
  const RgbImage scaled = resize_catmull_rom(cropped, width, config.height);
  const ChannelOrder order = config.swap_channels ? ChannelOrder::Bgr : ChannelOrder::Rgb;
  return image_to_tensor(scaled, width, config.height, symmetric_stats, order);
}

Result<RecognitionMatrix> recognition_matrix(const OutputTensor& output) {
  if (output.type != ElementType::Float32 || output.shape.size() != 3) return fail(unexpected_output());
  const auto& shape = output.shape;
  if (std::any_of(shape.begin(), shape.end(),
                  [](std::int64_t d) { return d < 0 || d > std::numeric_limits<std::uint32_t>::max(); }))
    return fail(unexpected_output());
  // No first batch: nothing was read, which is no result at all.
  if (shape[0] == 0) return fail(unexpected_output());
  const auto steps = static_cast<std::uint32_t>(shape[1]);
  const auto classes = static_cast<std::uint32_t>(shape[2]);
  const std::size_t batch = std::size_t{steps} * classes;
  if (output.values.size() < batch) return fail(unexpected_output());
  return RecognitionMatrix{output.values.first(batch), steps, classes};
}

std::optional<std::int64_t> declared_class_count(const InferenceModel& recognizer) {
  const std::vector<std::int64_t>& shape = recognizer.declared_output_shape();
  if (shape.size() != 3 || shape[2] < 0) return std::nullopt;
  return shape[2];
}

namespace {

// The line read in `box`, none when its crop is empty or its reading not confident.
Result<std::optional<OcrLine>> read_line(const OcrEngine& engine, const RgbImage& region, const Rect& box) {
  const RecognizerConfig& config = engine.recognizer_config();
  const auto crop = crop_rect(box, region.width, region.height, config);
  const auto input = recognizer_input(region, box, config);
  if (!crop || !input) return std::optional<OcrLine>{};
  auto output = engine.recognizer().run(*input);
  if (!output) return fail(output.error());
  auto matrix = recognition_matrix(*output);
  if (!matrix) return fail(matrix.error());
  // Checked at load when the model file fixes the class count; otherwise here.
  if (auto fits = engine.check_class_count(matrix->classes); !fits) return fail(fits.error());
  DecodedText decoded = greedy_ctc_decode(*matrix, engine.charset(), engine.allowed(), engine.breaks());
  if (!is_confident_line(decoded, config.min_confidence)) return std::optional<OcrLine>{};
  return std::optional<OcrLine>{line_of(std::move(decoded), region, *crop, matrix->steps, box)};
}

// The union read as the two texts with nothing between: the gap between the boxes was a
// real one that the recogniser passed over, not a part of one name. An underscore at either
// side of the gap joins them, as it does inside a name.
bool reads_two_texts_glued(const std::string& joined, const std::string& left, const std::string& right) {
  if (left.ends_with('_') || right.starts_with('_')) return false;
  return joined == left + right;
}

// Up to one line height apart: the gap an underscore, a blank or a narrow glyph leaves
// between the boxes of two parts of one text.
constexpr float largest_union_gap = 1.0f;
constexpr float largest_part_ratio = 2.0f;

}  // namespace

std::vector<BoxPair> row_neighbour_pairs(const std::vector<Rect>& boxes) {
  std::vector<std::size_t> order(boxes.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return boxes[a].y != boxes[b].y ? boxes[a].y < boxes[b].y : boxes[a].x < boxes[b].x;
  });
  std::vector<std::vector<std::size_t>> rows;
  for (std::size_t i : order) {
    if (!rows.empty() && share_a_row(boxes[rows.back().back()], boxes[i])) {
      rows.back().push_back(i);
    } else {
      rows.push_back({i});
    }
  }
  std::vector<BoxPair> pairs;
  for (auto& row : rows) {
    // A blob much smaller than the row's text (an underscore's own box between the two parts
    // of a name) is no part to pair; the union of its neighbours covers it. A glyph or two
    // beside a longer text (a digit beside a name with descenders) may be half as tall.
    const auto tallest = std::max_element(
        row.begin(), row.end(), [&](std::size_t a, std::size_t b) { return boxes[a].height < boxes[b].height; });
    const Rect tallest_box = boxes[*tallest];
    std::erase_if(row, [&](std::size_t i) { return !of_like_height(boxes[i], tallest_box, largest_part_ratio); });
    std::stable_sort(row.begin(), row.end(), [&](std::size_t a, std::size_t b) { return boxes[a].x < boxes[b].x; });
    for (std::size_t i = 0; i + 1 < row.size(); ++i) {
      const Rect& left = boxes[row[i]];
      const Rect& right = boxes[row[i + 1]];
      if (are_row_neighbours(left, right, largest_union_gap)) pairs.push_back({row[i], row[i + 1]});
    }
  }
  return pairs;
}

namespace {

using LineRead = Result<std::optional<OcrLine>>;

// Reads every box in `boxes`, two at a time: a recogniser run on one small crop keeps a
// second processor mostly idle, so two side by side take about half as long. Each box gets
// the same input either way, so the same text.
std::vector<LineRead> read_lines_side_by_side(const OcrEngine& engine, const RgbImage& region,
                                              const std::vector<Rect>& boxes) {
  std::vector<LineRead> reads(boxes.size(), LineRead{std::optional<OcrLine>{}});
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < boxes.size(); i = next++) reads[i] = read_line(engine, region, boxes[i]);
  };
  if (boxes.size() > 1) {
    std::jthread second(work);
    work();
  } else {
    work();
  }
  return reads;
}

}  // namespace

namespace {

// Within a line height of `box` on either axis.
bool lies_near(const Rect& box, RegionPoint point) {
  const std::int64_t reach = box.height;
  return point.x >= std::int64_t{box.x} - reach && point.x < std::int64_t{box.x} + box.width + reach &&
         point.y >= std::int64_t{box.y} - reach && point.y < std::int64_t{box.y} + box.height + reach;
}

}  // namespace

Result<std::vector<OcrLine>> recognize_text(const OcrEngine& engine, const RgbImage& region,
                                            const std::vector<Rect>& boxes, RegionPoint cursor) {
  std::vector<BoxPair> pairs = row_neighbour_pairs(boxes);
  // Only a name near the cursor is pointed at; a union elsewhere is a recogniser run for
  // nothing.
  std::erase_if(
      pairs, [&](const BoxPair& pair) { return !lies_near(union_box(boxes[pair.left], boxes[pair.right]), cursor); });
  std::vector<Rect> crops = boxes;
  for (const BoxPair& pair : pairs) crops.push_back(union_box(boxes[pair.left], boxes[pair.right]));
  std::vector<LineRead> reads = read_lines_side_by_side(engine, region, crops);
  for (const LineRead& read : reads)
    if (!read) return fail(read.error());

  const auto text_of = [&](std::size_t i) { return *reads[i] ? (*reads[i])->text : std::string(); };
  std::vector<OcrLine> lines;
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    std::optional<OcrLine>& joined = *reads[boxes.size() + p];
    if (!joined || reads_two_texts_glued(joined->text, text_of(pairs[p].left), text_of(pairs[p].right))) continue;
    joined->spans_two_boxes = true;
    lines.push_back(std::move(*joined));
  }
  for (std::size_t i = 0; i < boxes.size(); ++i)
    if (*reads[i]) lines.push_back(std::move(**reads[i]));
  return lines;
}

}  // namespace tavrin::paddle
