import { cn } from "./cn";

const SIZES = { 32: "rounded-[10px]", 40: "rounded-[12px]", 44: "rounded-[13px]" } as const;

export function HeadshotTile({ url, size = 40, className }: { url: string | null | undefined; size?: keyof typeof SIZES; className?: string }) {
  return (
    <span className={cn("inline-block shrink-0 overflow-hidden bg-surface-raised", SIZES[size], className)} style={{ width: size, height: size }}>
      {url ? (
        <img src={url} alt="" draggable={false} className="size-full object-cover" />
      ) : (
        <img src="/iconDecorated.png" alt="" draggable={false} className="size-full scale-110 object-cover opacity-55" />
      )}
    </span>
  );
}
