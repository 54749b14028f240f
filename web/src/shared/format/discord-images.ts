// Discord's CDN addresses of server icons and user avatars.

import { discordCdnBase } from "../hosts";
import { cachedImageUrl } from "../shell/image-cache";

const extension = (hash: string) => (hash.startsWith("a_") ? "gif" : "png");

export function serverIconUrl(server: { id: string; icon: string | null | undefined }, size = 128): string | null {
  if (!server.icon) return null;
  return `${discordCdnBase()}/icons/${server.id}/${server.icon}.${extension(server.icon)}?size=${size}`;
}

export function avatarUrl(user: { id: string; avatar: string | null | undefined }, size = 64): string | null {
  if (!user.avatar) return null;
  return `${discordCdnBase()}/avatars/${user.id}/${user.avatar}.${extension(user.avatar)}?size=${size}`;
}

export const cachedServerIconUrl = (server: { id: string; icon: string | null | undefined }, size?: number) =>
  cachedImageUrl(serverIconUrl(server, size));

export const cachedAvatarUrl = (user: { id: string; avatar: string | null | undefined }, size?: number) =>
  cachedImageUrl(avatarUrl(user, size));
