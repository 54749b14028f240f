import { useState, type ReactNode } from "react";

/**
 * A picture from outside the program: while its address is missing, or once it fails to
 * load, the fallback is shown in its place instead of the browser's broken-image glyph.
 */
export function RemoteImage({
  url,
  fallback,
  className,
  size,
}: {
  url: string | null | undefined;
  fallback: ReactNode;
  className?: string;
  size?: number;
}) {
  const [failed, setFailed] = useState<string | null>(null);
  if (!url || failed === url) return <>{fallback}</>;
  return (
    <img
      src={url}
      alt=""
      width={size}
      height={size}
      draggable={false}
      className={className}
      onError={() => setFailed(url)}
    />
  );
}
