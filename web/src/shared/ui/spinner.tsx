import { LoaderCircle } from "lucide-react";
import { cn } from "./cn";

export function Spinner({ className, size = 16 }: { className?: string; size?: number }) {
  return (
    <LoaderCircle
      aria-hidden
      className={cn("animate-spin text-ink-3 motion-reduce:animate-none", className)}
      size={size}
    />
  );
}
