import { displayText } from "../format/display-text";
import { cn } from "./cn";

/**
 * Text from outside inside a line of the page's own: isolated, so its direction stays its
 * own; selectable where the line around it is.
 */
export function OutsideText({ text, className }: { text: string; className?: string }) {
  return (
    <bdi className={cn("[-webkit-user-select:inherit] [user-select:inherit]", className)}>{displayText(text)}</bdi>
  );
}
