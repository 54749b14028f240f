// Server-sent event frames: blocks separated by a blank line, "event:" and "data:" lines.

export interface EventFrame {
  event: string;
  data: unknown;
}

export interface ParsedFrames {
  frames: EventFrame[];
  rest: string;
}

function parseBlock(block: string): EventFrame | null {
  let event: string | null = null;
  let data: string | null = null;
  for (const line of block.split("\n")) {
    if (line.startsWith("event:")) event = line.slice(6).trim();
    else if (line.startsWith("data:")) data = (data ?? "") + line.slice(5).trim();
  }
  if (!event || data === null) return null;
  try {
    return { event, data: JSON.parse(data) as unknown };
  } catch {
    return null;
  }
}

/** Splits what has arrived into complete frames and the unfinished rest. */
export function parseFrames(pending: string, received: string): ParsedFrames {
  const text = (pending + received).replace(/\r\n/g, "\n");
  const blocks = text.split("\n\n");
  const rest = blocks.pop() ?? "";
  const frames: EventFrame[] = [];
  for (const block of blocks) {
    const frame = parseBlock(block);
    if (frame) frames.push(frame);
  }
  return { frames, rest };
}
