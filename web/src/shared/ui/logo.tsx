import { cn } from "./cn";

export function Logo({ size = 28, className }: { size?: number; className?: string }) {
  return (
    <img src="/icon.png" width={size} height={size} alt="" draggable={false} className={cn("select-none", className)} />
  );
}
