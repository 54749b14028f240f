import { cn } from "./cn";
import { RemoteImage } from "./remote-image";

const SIZES = { 20: "rounded-[6px]", 32: "rounded-[10px]", 40: "rounded-[12px]", 44: "rounded-[13px]" } as const;

/** A player's headshot, or the decorated placeholder art while there is none or it fails to load. */
export function HeadshotTile({
  url,
  size = 40,
  className,
}: {
  url: string | null | undefined;
  size?: keyof typeof SIZES;
  className?: string;
}) {
  return (
    <span
      className={cn("inline-block shrink-0 overflow-hidden bg-surface-raised", SIZES[size], className)}
      style={{ width: size, height: size }}
    >
      <RemoteImage url={url} className="size-full object-cover" fallback={<PlaceholderArt />} />
    </span>
  );
}

export function PlaceholderArt({ className }: { className?: string }) {
  return (
    <img
      src="/iconDecorated.png"
      alt=""
      draggable={false}
      className={cn("size-full scale-110 object-cover opacity-55", className)}
    />
  );
}
