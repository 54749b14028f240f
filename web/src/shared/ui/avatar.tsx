import { useState } from "react";
import { initials } from "../format/names";
import { cn } from "./cn";

export function Avatar({
  url,
  name,
  size = 28,
  shape = "round",
  className,
}: {
  url: string | null | undefined;
  name: string | null | undefined;
  size?: number;
  shape?: "round" | "rounded";
  className?: string;
}) {
  const [failed, setFailed] = useState<string | null>(null);
  const radius = shape === "round" ? "rounded-full" : "rounded-[9px]";
  const showImage = url && failed !== url;
  return (
    <span
      className={cn("inline-grid shrink-0 place-items-center overflow-hidden bg-control-hover font-semibold text-ink-2", radius, className)}
      style={{ width: size, height: size, fontSize: Math.max(10, Math.round(size * 0.38)) }}
    >
      {showImage ? (
        <img src={url} alt="" width={size} height={size} draggable={false} className="size-full object-cover" onError={() => setFailed(url)} />
      ) : (
        <span aria-hidden>{initials(name)}</span>
      )}
    </span>
  );
}
