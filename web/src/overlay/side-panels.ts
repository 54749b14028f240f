// The two side panels beside the main card, remembered for the username they were opened for.

export interface SidePanels {
  create: boolean;
  logs: boolean;
  for: string | null;
}

export const CLOSED_PANELS: SidePanels = { create: false, logs: false, for: null };

export type PanelName = "create" | "logs";

/** The panels that count: only for a result of the chosen server's username. */
export function panelsInEffect(
  panels: SidePanels,
  context: { done: boolean; hasServer: boolean; username: string | null },
): { create: boolean; logs: boolean } {
  const applies = context.done && context.hasServer && context.username !== null && panels.for === context.username;
  return { create: applies && panels.create, logs: applies && panels.logs };
}

/** Flips one panel for a username; panels of another username are closed first. */
export function togglePanel(panels: SidePanels, name: PanelName, username: string): SidePanels {
  const base = panels.for === username ? panels : { create: false, logs: false, for: username };
  return { ...base, [name]: !base[name] };
}

export function closePanel(panels: SidePanels, name: PanelName): SidePanels {
  return { ...panels, [name]: false };
}
