import { cn } from "./cn";

/** One line of text that ends in an ellipsis when it does not fit, with the whole text as its tooltip. */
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
    <Tag title={text} className={cn("block min-w-0 truncate", className)}>
      {text}
    </Tag>
  );
}
