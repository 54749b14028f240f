// The user-facing lines of the diagnostic log, as the Logs page lists them.

import type { DiagnosticEntry } from "../../shared/ipc/commands";

export interface NoticeLine {
  at: number;
  text: string;
  key: string;
}

const MARK = "[notice] ";

export function noticeLines(entries: readonly DiagnosticEntry[], search: string): NoticeLine[] {
  const needle = search.trim().toLowerCase();
  const lines: NoticeLine[] = [];
  entries.forEach((entry, index) => {
    let text: string | null = null;
    if (entry.target === "notice") text = entry.message;
    else {
      const at = entry.message.indexOf(MARK);
      if (at >= 0) text = entry.message.slice(at + MARK.length);
    }
    if (text === null || (needle && !text.toLowerCase().includes(needle))) return;
    lines.push({ at: entry.at, text, key: `${entry.at}:${index}` });
  });
  return lines.reverse();
}

export function copiedText(lines: readonly NoticeLine[]): string {
  return lines.map((line) => `${new Date(line.at).toISOString()} ${line.text}`).join("\n");
}
