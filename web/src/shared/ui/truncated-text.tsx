import { displayText } from "../format/display-text";
import { cn } from "./cn";

/**
 * One line of text that ends in an ellipsis when it does not fit, with the whole text as its
 * tooltip. Names and other outside texts pass through here: the line is isolated and their
 * direction controls are left out.
 */
export function TruncatedText({
  text,
  className,
  as: Tag = "span",
}: {
  text: string;
  className?: string;
  as?: "span" | "p" | "h2";
}) {
  return (
    <Tag title={displayText(text)} className={cn("block min-w-0 truncate [unicode-bidi:isolate]", className)}>
      {displayText(text)}
    </Tag>
  );
}
