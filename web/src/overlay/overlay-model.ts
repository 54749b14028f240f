// The overlay page's own state: the current stage, the main card's generation (one more for
// every new capture, which gets a card of its own) and the side panels. The card's entrance
// is drawn by the overlay window over what the page paints.

import { INITIAL_STATE, type OverlayState } from "./overlay-state";
import { CLOSED_PANELS, closePanel, togglePanel, type PanelName, type SidePanels } from "./side-panels";

export interface OverlayModel {
  state: OverlayState;
  generation: number;
  panels: SidePanels;
}

export const INITIAL_MODEL: OverlayModel = { state: INITIAL_STATE, generation: 0, panels: CLOSED_PANELS };

export type OverlayAction =
  | { kind: "stage"; state: OverlayState }
  | { kind: "toggle"; panel: PanelName; username: string }
  | { kind: "close"; panel: PanelName }
  | { kind: "close-all" }
  | { kind: "created"; username: string };

export function overlayReducer(model: OverlayModel, action: OverlayAction): OverlayModel {
  switch (action.kind) {
    case "stage":
      return action.state.stage === "capturing"
        ? { state: action.state, generation: model.generation + 1, panels: CLOSED_PANELS }
        : { ...model, state: action.state };
    case "toggle":
      return { ...model, panels: togglePanel(model.panels, action.panel, action.username) };
    case "close":
      return { ...model, panels: closePanel(model.panels, action.panel) };
    case "close-all":
      return { ...model, panels: { ...model.panels, create: false, logs: false } };
    case "created":
      // An answer that comes after the form was closed (Escape, a new capture) opens nothing.
      if (!model.panels.create || model.panels.for !== action.username) return model;
      return { ...model, panels: { create: false, logs: true, for: action.username } };
  }
}
