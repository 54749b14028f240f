import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { api, apiClient } from "../../shared/api";
import { isApiError } from "../../shared/api/api-error";
import type { DiscordUser, ServerRecord, SessionRecord } from "../../shared/api/records";
import { currentDeepLinks, onDeepLinks, openUrl } from "../../shared/bridge/platform";
import { useSubscription } from "../../shared/bridge/use-subscription";
import { clearCache, readCache, writeCache } from "../../shared/cache/request-cache";
import { logError, logLine, logNotice } from "../../shared/log/log";
import { parseAuthLink } from "../../shared/session/auth-link";
import { challengeFor, makeVerifier } from "../../shared/session/pkce";
import { currentSession, sessionRecord, setSession, subscribeSession } from "../../shared/session/session-store";
import { clearVerifier, readVerifier, storeVerifier } from "../../shared/session/sign-in-verifier";
import { CANCELLED_TEXT, SESSION_ENDED_TEXT, signInFailureText, TOO_LATE_TEXT, UNFINISHED_TEXT } from "./sign-in-texts";

export type AccountStatus = "signedOut" | "signingIn" | "signedIn";

export interface AccountState {
  status: AccountStatus;
  user: DiscordUser | null;
  servers: ServerRecord[] | null;
  server: ServerRecord | null;
  error: string | null;
}

export interface Account extends AccountState {
  signIn(): void;
  signOut(): void;
  selectServer(id: string | null): void;
  refreshServers(): Promise<void>;
}

const AccountContext = createContext<Account | null>(null);

/** Tickets redeemed in this page load: each is redeemed at most once. */
const seenTickets = new Set<string>();

function useSession(): SessionRecord | null {
  const [session, setLocal] = useState<SessionRecord | null>(() => currentSession());
  useEffect(() => subscribeSession(() => setLocal(sessionRecord())), []);
  return session;
}

export function AccountProvider({ children }: { children: ReactNode }) {
  const session = useSession();
  const [status, setStatus] = useState<AccountStatus>(() => (currentSession() ? "signedIn" : "signedOut"));
  const [servers, setServers] = useState<ServerRecord[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const serversGeneration = useRef(0);
  // A second press while the first is still under way (one double click) sends nothing more.
  const startingSignIn = useRef(false);
  const refreshingServers = useRef(false);

  // Another window changed the stored session: follow it.
  useEffect(
    () =>
      subscribeSession(() => {
        setStatus((previous) => {
          if (previous === "signingIn" && !currentSession()) return previous;
          return currentSession() ? "signedIn" : "signedOut";
        });
      }),
    [],
  );

  // The service turned the session down on any call: sign out and say why. A 401 to a token
  // that is no longer the current one (signed out or in again meanwhile) changes nothing.
  useEffect(
    () =>
      apiClient.onSessionRejected((token) => {
        if (currentSession()?.session !== token) return;
        logLine("warn", "auth", "Session expired, signing out");
        logNotice("You were signed out because your session with Jix ended");
        void setSession(null);
        setStatus("signedOut");
        setError(SESSION_ENDED_TEXT);
      }),
    [],
  );

  const redeem = useCallback(async (ticket: string) => {
    if (seenTickets.has(ticket)) return;
    seenTickets.add(ticket);
    const verifier = readVerifier(Date.now());
    if (!verifier) {
      if (currentSession()) return;
      logLine("warn", "auth", "Sign-in ticket arrived without a pending sign-in");
      logNotice("Sign-in took too long to come back from Discord");
      setStatus("signedOut");
      setError(TOO_LATE_TEXT);
      return;
    }
    try {
      const record = await api.auth.redeem(ticket, verifier);
      clearVerifier();
      await setSession({ ...record, guildId: null });
      logLine("info", "auth", "Signed in with Discord");
      setStatus("signedIn");
      setError(null);
    } catch (failure) {
      logError("auth", failure, "Could not redeem the sign-in ticket");
      logNotice("Sign-in didn't finish", failure);
      setStatus("signedOut");
      setError(signInFailureText(failure));
    }
  }, []);

  const handleUrls = useCallback(
    (urls: string[]) => {
      for (const url of urls) {
        const link = parseAuthLink(url);
        if (!link) continue;
        if ("ticket" in link) {
          void redeem(link.ticket);
          continue;
        }
        logLine("warn", "auth", `Discord sign-in came back with ${link.error}`);
        const cancelled = link.error === "CANCELLED";
        logNotice(cancelled ? "Sign-in was cancelled in Discord" : "Sign-in didn't finish in Discord");
        setStatus("signedOut");
        setError(cancelled ? CANCELLED_TEXT : UNFINISHED_TEXT);
      }
    },
    [redeem],
  );

  useSubscription(() => {
    currentDeepLinks().then(handleUrls, () => undefined);
    return onDeepLinks(handleUrls);
  }, [handleUrls]);

  // The servers list follows the session's token and user.
  const token = session?.session ?? null;
  const userId = session?.user?.id ?? null;
  useEffect(() => {
    serversGeneration.current += 1;
    const generation = serversGeneration.current;
    if (!token || !userId) {
      setServers(null);
      clearCache();
      return;
    }
    const cacheKey = `servers:${userId}`;
    const cached = readCache<ServerRecord[]>(cacheKey, true);
    setServers(cached);
    api.auth.servers().then(
      async (list) => {
        if (generation !== serversGeneration.current) return;
        writeCache(cacheKey, list, true);
        setServers(list);
        const record = sessionRecord();
        if (record?.guildId && !list.some((server) => server.id === record.guildId)) {
          await setSession({ ...record, guildId: null });
        }
      },
      async (failure: unknown) => {
        if (generation !== serversGeneration.current) return;
        // A 401 has already signed out (above).
        if (isApiError(failure) && failure.status === 401) return;
        logError("auth", failure, "Could not load servers");
        logNotice("Your servers couldn't be loaded", failure);
        setError(signInFailureText(failure));
      },
    );
  }, [token, userId]);

  const signIn = useCallback(() => {
    if (startingSignIn.current) return;
    startingSignIn.current = true;
    setError(null);
    setStatus("signingIn");
    void (async () => {
      try {
        const verifier = makeVerifier();
        storeVerifier(verifier, Date.now());
        const challenge = await challengeFor(verifier);
        const { url } = await api.auth.desktopAuthorize(challenge);
        await openUrl(url);
        logLine("info", "auth", "Opened Discord sign-in in the browser");
      } catch (failure) {
        logError("auth", failure, "Could not start sign-in");
        logNotice("Sign-in couldn't start", failure);
        setStatus("signedOut");
        setError(signInFailureText(failure));
      } finally {
        startingSignIn.current = false;
      }
    })();
  }, []);

  const signOut = useCallback(() => {
    // The logout request is built first, while the token is still current.
    const logout = api.auth.logout();
    logout.catch(() => undefined);
    void setSession(null);
    setStatus("signedOut");
  }, []);

  const selectServer = useCallback((id: string | null) => {
    const record = sessionRecord();
    if (currentSession() && record) void setSession({ ...record, guildId: id });
  }, []);

  const refreshServers = useCallback(async () => {
    if (refreshingServers.current) return;
    refreshingServers.current = true;
    try {
      await api.auth.refreshServers();
      const list = await api.auth.servers();
      setServers(list);
      setError(null);
    } catch (failure) {
      if (isApiError(failure) && failure.status === 401) return; // signed out, and told why
      logError("auth", failure, "Could not refresh servers");
      setError(signInFailureText(failure));
    } finally {
      refreshingServers.current = false;
    }
  }, []);

  const value = useMemo<Account>(() => {
    const user = session?.user ?? null;
    const server = session?.guildId ? (servers?.find((candidate) => candidate.id === session.guildId) ?? null) : null;
    return { status, user, servers, server, error, signIn, signOut, selectServer, refreshServers };
  }, [session, status, servers, error, signIn, signOut, selectServer, refreshServers]);

  return <AccountContext.Provider value={value}>{children}</AccountContext.Provider>;
}

export function useAccount(): Account {
  const value = useContext(AccountContext);
  if (!value) throw new Error("useAccount must be used inside AccountProvider");
  return value;
}
