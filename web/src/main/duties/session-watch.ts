// Session votes and sessions starting on the chosen server, seen through a 60 s view.

export interface SessionAnswer {
  id: string;
  state: string;
}

export interface SessionMark {
  guildId: string;
  mark: string;
}

export function sessionMark(answer: SessionAnswer | null): string {
  return answer ? `${answer.id}:${answer.state}` : "none";
}

export interface SessionToast {
  title: string;
  body?: string;
}

/** The toast an answer is worth; the first answer for a server only sets the mark. */
export function sessionToast(
  previous: SessionMark | null,
  guildId: string,
  answer: SessionAnswer | null,
): SessionToast | null {
  if (!previous || previous.guildId !== guildId || answer === null) return null;
  if (previous.mark === sessionMark(answer)) return null;
  if (answer.state === "poll") return { title: "A session vote has started" };
  if (answer.state === "active") return { title: "A session has started", body: "Staff are needed in game." };
  return null;
}
