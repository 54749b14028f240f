// Every outside host the pages name. The native side's content security policy and HTTP
// scope list the same values.

export const WEB_API_HOST = "api.tavrin.app";
export const DISCORD_CDN_HOST = "cdn.discordapp.com";
/** The game platform's image CDN hosts (avatars and headshots). */
export const GAME_IMAGE_CDN_HOSTS = [
  "tr.rbxcdn.com",
  "t0.rbxcdn.com",
  "t1.rbxcdn.com",
  "t2.rbxcdn.com",
  "t3.rbxcdn.com",
  "t4.rbxcdn.com",
  "t5.rbxcdn.com",
  "t6.rbxcdn.com",
  "t7.rbxcdn.com",
] as const;
/** The maker's site, named in the update texts; people download the program there. */
export const MAKER_SITE_NAME = "tavrin.app";
export const MAKER_DOWNLOAD_URL = "https://tavrin.app/download";

interface TestHosts {
  api?: string;
  discordCdn?: string;
}

declare global {
  interface Window {
    __TAVRIN_TEST_HOSTS__?: TestHosts;
  }
}

/** Origins replaced for the browser tests; only the test build looks at them. */
function testHosts(): TestHosts {
  if (!__TAVRIN_PAGETEST__ || typeof window === "undefined") return {};
  return window.__TAVRIN_TEST_HOSTS__ ?? {};
}

function withoutTrailingSlash(url: string): string {
  return url.replace(/\/+$/, "");
}

export function webApiBase(): string {
  return withoutTrailingSlash(testHosts().api ?? `https://${WEB_API_HOST}`);
}

export function discordCdnBase(): string {
  return withoutTrailingSlash(testHosts().discordCdn ?? `https://${DISCORD_CDN_HOST}`);
}

/** The game platform's website, for links to player profiles. */
export const GAME_PLATFORM_SITE = "www.roblox.com";

/** A player's profile page on the game platform's website. */
export function gameProfileUrl(id: string | number): string {
  return `https://${GAME_PLATFORM_SITE}/users/${encodeURIComponent(String(id))}/profile`;
}
