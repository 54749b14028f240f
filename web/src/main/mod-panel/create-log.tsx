// The form for logging a punishment against any player.

import { X } from "lucide-react";
import { useId, useState } from "react";
import { api } from "../../shared/api";
import type { PlayerRecord } from "../../shared/api/records";
import { describeError } from "../../shared/log/describe-error";
import { logError, logNotice } from "../../shared/log/log";
import { Button } from "../../shared/ui/button";
import { HeadshotTile } from "../../shared/ui/headshot-tile";
import { TruncatedText } from "../../shared/ui/truncated-text";
import { ChoiceList } from "../controls/choice-list";
import { FieldLabel, TextArea, TextInput } from "../controls/field";
import { SuggestionInput } from "../controls/suggestion-input";
import { useToast } from "../toasts/toast-host";
import { PanelCard } from "./panel-card";
import { withoutCode } from "./panel-action";
import { evidenceProblem, isValidUsername, usernameProblem } from "./player-name";

export function CreateLog({
  guildId,
  serverName,
  types,
  players,
  headshots,
  onLogged,
}: {
  guildId: string;
  /** Where a failure happened, for the inbox. */
  serverName: string;
  types: string[];
  players: readonly PlayerRecord[];
  headshots: Record<string, string>;
  onLogged: () => void;
}) {
  const showToast = useToast();
  const id = useId();
  const [username, setUsername] = useState("");
  const [chosenType, setChosenType] = useState<string | null>(null);
  const [reason, setReason] = useState("");
  const [evidence, setEvidence] = useState("");
  const [sending, setSending] = useState(false);
  const type = chosenType && types.includes(chosenType) ? chosenType : (types[0] ?? null);
  const typed = username.trim();
  const match = players.find((player) => player.username.toLowerCase() === typed.toLowerCase()) ?? null;
  const nameHint = usernameProblem(username);
  const evidenceHint = evidenceProblem(evidence);
  const ready = type !== null && isValidUsername(typed) && reason.trim() !== "" && evidenceHint === null && !sending;

  const send = async () => {
    if (!ready || !type) return;
    const target = match?.username ?? typed;
    setSending(true);
    try {
      await api.punishments.create(guildId, {
        username: target,
        type,
        reason: reason.trim(),
        ...(match?.id !== null && match?.id !== undefined ? { robloxId: String(match.id) } : {}),
        ...(evidence.trim() ? { proof: evidence.trim() } : {}),
      });
      showToast({ kind: "done", title: `${type} logged for ${target}` });
      setUsername("");
      setReason("");
      setEvidence("");
      onLogged();
    } catch (error) {
      logError("panel", error, "Logging a punishment failed");
      logNotice(`Couldn't log a ${type} for ${target}`, error);
      showToast({
        kind: "error",
        meta: `${type} for ${target}`,
        title: "That punishment wasn't logged",
        body: withoutCode(describeError(error)),
        source: serverName,
      });
    } finally {
      setSending(false);
    }
  };

  return (
    <PanelCard title="Create New Log" label="Create New Log">
      <form
        className="grid grid-cols-1 gap-3"
        onSubmit={(event) => {
          event.preventDefault();
          void send();
        }}
      >
        <div className="grid grid-cols-[minmax(0,1fr)_auto] gap-3">
          <div className="min-w-0">
            <FieldLabel htmlFor={`${id}-user`}>Roblox Username</FieldLabel>
            <div className="relative flex items-center">
              {match && (
                <span className="absolute left-1.5">
                  <HeadshotTile
                    url={match.id !== null ? headshots[String(match.id)] : null}
                    size={32}
                    className="!size-[26px] !rounded-[8px]"
                  />
                </span>
              )}
              <SuggestionInput
                id={`${id}-user`}
                value={username}
                onChange={setUsername}
                suggestions={players.map((player) => player.username)}
                listLabel="Players in game"
                maxLength={20}
                spellCheck={false}
                placeholder="Who is this for?"
                aria-invalid={nameHint !== null}
                className={match ? "pr-8 pl-10" : "pr-8"}
              />
              {username && (
                <button
                  type="button"
                  aria-label="Clear the username"
                  onClick={() => setUsername("")}
                  className="absolute right-1.5 grid size-6 place-items-center rounded-full text-ink-3 hover:bg-surface-hover hover:text-ink"
                >
                  <X size={13} aria-hidden />
                </button>
              )}
            </div>
          </div>
          <div>
            <span className="mb-1.5 block text-xs font-medium text-ink-3">Type</span>
            {type && (
              <ChoiceList
                label="Punishment type"
                value={type}
                choices={types.map((value) => ({ value, label: value }))}
                onChange={setChosenType}
                className="w-[150px]"
              />
            )}
          </div>
        </div>
        {nameHint && <p className="-mt-1 text-xs text-warn">{nameHint}</p>}
        <div>
          <FieldLabel htmlFor={`${id}-reason`}>Reason</FieldLabel>
          <TextArea
            id={`${id}-reason`}
            value={reason}
            maxLength={1000}
            autoComplete="off"
            placeholder="What happened?"
            onChange={(event) => setReason(event.target.value)}
          />
        </div>
        <div>
          <FieldLabel htmlFor={`${id}-evidence`}>Evidence</FieldLabel>
          <TextInput
            id={`${id}-evidence`}
            value={evidence}
            maxLength={512}
            autoComplete="off"
            spellCheck={false}
            placeholder="Link to a clip or screenshot (optional)"
            aria-invalid={evidenceHint !== null}
            onChange={(event) => setEvidence(event.target.value)}
          />
          {evidenceHint && <p className="mt-1.5 text-xs text-warn">{evidenceHint}</p>}
        </div>
        <div className="flex justify-end">
          <Button type="submit" disabled={!ready} className="max-w-full min-w-0 shrink">
            <TruncatedText text={sending ? "Logging…" : type ? `Log ${type}` : "Log Punishment"} />
          </Button>
        </div>
      </form>
    </PanelCard>
  );
}
