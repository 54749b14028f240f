"""A plain window showing one player name with a second line under it, drawn by
ImageMagick with a system font, and where the name's ink lies: its bounds, the pixels of
each letter and places along it for the cursor, all measured from the glyphs as drawn."""

import subprocess

from moderator_world import Scene

CONVERT = "/usr/bin/convert"
# The capture region's size (the program's default) and how far a whole name's ink must
# stay from the region's sides; a name closer to a side may fairly be taken for a cut one.
REGION_WIDTH, REGION_HEIGHT = 300, 100
SIDE_MARGIN = 8


class Ink:
    """The pixels of one text drawn in white on black: `touched` bounds every pixel the
    text reaches, `solid` holds the pixels at least half covered."""

    def __init__(self, grey, width, height):
        rows = [grey[y * width:(y + 1) * width] for y in range(height)]
        spans = [(y, width - len(row.lstrip(b"\0")), len(row.rstrip(b"\0"))) for y, row in enumerate(rows)
                 if row.strip(b"\0")]
        if not spans:
            raise RuntimeError("nothing was drawn")
        self.left = min(left for _, left, _ in spans)
        self.right = max(right for _, _, right in spans)
        self.top, self.bottom = spans[0][0], spans[-1][0] + 1
        inside = [(x, y, rows[y][x]) for y in range(self.top, self.bottom) for x in range(self.left, self.right)]
        self.solid = {(x, y) for x, y, v in inside if v >= 128}
        self.touched = {(x, y) for x, y, v in inside if v > 0}


def draw(command):
    """ImageMagick's output; a face it lacks is an error, not a silent fall-back to another."""
    done = subprocess.run(command, check=True, capture_output=True, timeout=60)
    if b"unable to read font" in done.stderr:
        raise RuntimeError(done.stderr.decode(errors="replace").strip())
    return done.stdout


def nearest(pixels, x, y):
    """The pixel of `pixels` nearest (x, y), ties to the upper left."""
    return min(pixels, key=lambda p: ((p[0] - x) ** 2 + (p[1] - y) ** 2, p[1], p[0]))


class NameWindow(Scene):
    """`name` in `face` at `px` pixels, with `second_line` under it in a smaller size, on a
    flat field; the name sits so that a capture region around any of its ink pixels stays
    inside the picture."""

    WIDTH, HEIGHT = 560, 220
    NAME_X, BASELINE = 150, 100
    LEFT, TOP = 240, 520  # below the overlay, which opens at the top centre

    def __init__(self, session, title, name, face, px, colours, second_line):
        self.TITLE = title
        self.name, self.face, self.px, self.second_line = name, face, px, second_line
        self.ink_colour, self.field, self.second_colour = colours
        self.second_px = max(11, round(px * 0.7))
        self.second_baseline = self.BASELINE + round(px * 0.55) + round(self.second_px * 0.75)
        self.measure()
        self.NAME_CENTRE = ((self.ink.left + self.ink.right) // 2, (self.ink.top + self.ink.bottom) // 2)
        super().__init__(session)

    def text_args(self, text, px, baseline, fill):
        return ["-font", self.face, "-pointsize", str(px), "-fill", fill, "-annotate",
                f"+{self.NAME_X}+{baseline}", text]

    def render(self):
        draw([CONVERT, "-size", f"{self.WIDTH}x{self.HEIGHT}", f"xc:{self.field}",
              *self.text_args(self.name, self.px, self.BASELINE, self.ink_colour),
              *self.text_args(self.second_line, self.second_px, self.second_baseline, self.second_colour),
              "-strip", f"PNG24:{self.picture}"])

    def measure(self):
        """Draws, each alone in white on black where the picture has it, the name, every
        beginning of the name (its first letter, its first two, ...) and the second line."""
        texts = [(self.name[:k], self.px, self.BASELINE) for k in range(1, len(self.name) + 1)]
        texts.append((self.second_line, self.second_px, self.second_baseline))
        frames = []
        for text, px, baseline in texts:
            frames += ["(", "-size", f"{self.WIDTH}x{self.HEIGHT}", "xc:black",
                       *self.text_args(text, px, baseline, "white"), ")"]
        grey = draw([CONVERT, *frames, "-append", "-depth", "8", "gray:-"])
        size = self.WIDTH * self.HEIGHT
        if len(grey) != size * len(texts):
            raise RuntimeError(f"unexpected drawing of {self.name!r}")
        inks = [Ink(grey[i * size:(i + 1) * size], self.WIDTH, self.HEIGHT) for i in range(len(texts))]
        self.beginnings, self.ink, second = inks[:-1], inks[-2], inks[-1]
        if second.top < self.ink.bottom + 2:
            raise RuntimeError(f"the second line touches {self.name!r}")
        # A letter's own pixels: those its beginning reaches and the one before it does not.
        self.letters = [self.beginnings[0].solid]
        for before, upto in zip(self.beginnings, self.beginnings[1:]):
            self.letters.append(upto.solid - before.touched or upto.solid - before.solid)

    def letter_at(self, x):
        """The index of the letter whose ink column x lies in (the last one that reaches it)."""
        for index in reversed(range(len(self.letters))):
            if any(px == x for px, _ in self.letters[index]):
                return index
        return min(range(len(self.letters)), key=lambda i: min(abs(px - x) for px, _ in self.letters[i]))

    def admissible(self, x):
        """Whether a region centred at column x holds the whole name, clear of its sides."""
        left = x - REGION_WIDTH // 2
        return self.ink.left >= left + SIDE_MARGIN and self.ink.right <= left + REGION_WIDTH - SIDE_MARGIN

    def cursor_places(self):
        """Five places on the name's ink, in picture pixels, each leaving the whole name in
        the region: on the first letter, on the last one, and three evenly between. Where the
        region cannot hold the whole name with the cursor on an end letter, the end place is
        the ink nearest that letter that it can ("left end", "right end"). Each is (label,
        (x, y), the index of the letter under the cursor)."""
        columns = [x for x in range(self.ink.left, self.ink.right) if self.admissible(x)]
        if not columns:
            raise RuntimeError(f"no capture region holds the whole of {self.name!r}")
        low, high = columns[0], columns[-1]

        def on_ink(pixels, x, y):
            x = min(max(round(x), low), high)
            inside = [p for p in pixels if low <= p[0] <= high]
            return nearest([p for p in inside if p[0] == x] or inside or self.ink.solid, x, y)

        def centre(pixels):
            xs, ys = [p[0] for p in pixels], [p[1] for p in pixels]
            return (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2

        def on_letter(pixels):
            # The letter's pixel nearest its middle, or the ink nearest the admissible columns.
            x, y = centre(pixels)
            inside = [p for p in pixels if low <= p[0] <= high]
            return nearest(inside, x, y) if self.admissible(round(x)) and inside else on_ink(self.ink.solid, x, y)

        first, last = on_letter(self.letters[0]), on_letter(self.letters[-1])
        middle = sum(y for _, y in self.ink.solid) / len(self.ink.solid)
        places = [("first" if first in self.letters[0] else "left end", first)]
        for quarter in (1, 2, 3):
            x = round(first[0] + (last[0] - first[0]) * quarter / 4)
            places.append((f"{quarter}/4", on_ink(self.ink.solid, x, middle)))
        places.append(("last" if last in self.letters[-1] else "right end", last))
        return [(label, point, self.letter_at(point[0])) for label, point in places]
