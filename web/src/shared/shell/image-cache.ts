// A persistent cache of Discord images shared by the three pages. Renders get a local
// object URL once an image has been downloaded; the size limit is applied at page start.

export const IMAGE_CACHE_NAME = "jix-discord-images-v1";
export const IMAGE_CACHE_KEEP = 400;

const localUrls = new Map<string, string>();
const downloading = new Set<string>();
let preload: Promise<void> | null = null;

function cacheStorage(): CacheStorage | null {
  return typeof caches === "undefined" ? null : caches;
}

async function runPreload(): Promise<void> {
  const storage = cacheStorage();
  if (!storage) return;
  try {
    const cache = await storage.open(IMAGE_CACHE_NAME);
    const keys = await cache.keys();
    const keepFrom = Math.max(0, keys.length - IMAGE_CACHE_KEEP);
    for (const request of keys.slice(keepFrom)) {
      const response = await cache.match(request);
      if (response) localUrls.set(request.url, URL.createObjectURL(await response.blob()));
    }
    for (const request of keys.slice(0, keepFrom)) await cache.delete(request);
  } catch {
    // What was loaded so far stays usable.
  }
}

export function preloadImageCache(): Promise<void> {
  preload ??= runPreload();
  return preload;
}

async function download(url: string): Promise<void> {
  const storage = cacheStorage();
  if (!storage || localUrls.has(url) || downloading.has(url)) return;
  downloading.add(url);
  try {
    const response = await fetch(url, { mode: "cors" });
    if (!response.ok) return;
    const copy = response.clone();
    localUrls.set(url, URL.createObjectURL(await response.blob()));
    const cache = await storage.open(IMAGE_CACHE_NAME);
    await cache.put(url, copy);
  } catch {
    // A failed download only means the next render loads from the network again.
  } finally {
    downloading.delete(url);
  }
}

/** The local copy of an image when there is one; otherwise the URL, while it downloads. */
export function cachedImageUrl(url: string | null | undefined): string | null {
  if (!url) return null;
  const local = localUrls.get(url);
  if (local) return local;
  void download(url);
  return url;
}
