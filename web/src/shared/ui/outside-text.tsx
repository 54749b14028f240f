import { displayText } from "../format/display-text";
import { cn } from "./cn";

/** Text from outside inside a line of the page's own: isolated, so its direction stays its own. */
export function OutsideText({ text, className }: { text: string; className?: string }) {
  return <bdi className={cn(className)}>{displayText(text)}</bdi>;
}
