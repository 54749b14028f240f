import { initials } from "../format/names";
import { cn } from "./cn";
import { RemoteImage } from "./remote-image";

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
  const radius = shape === "round" ? "rounded-full" : "rounded-[9px]";
  return (
    <span
      className={cn(
        "inline-grid shrink-0 place-items-center overflow-hidden bg-control-hover font-semibold text-ink-2",
        radius,
        className,
      )}
      style={{ width: size, height: size, fontSize: Math.max(10, Math.round(size * 0.38)) }}
    >
      <RemoteImage
        url={url}
        size={size}
        className="size-full object-cover"
        fallback={<span aria-hidden>{initials(name)}</span>}
      />
    </span>
  );
}
