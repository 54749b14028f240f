import { invoke } from "../bridge/native-bridge";
import { describeError } from "../log/describe-error";
import { logLine } from "../log/log";

/**
 * Calls a native command. A rejection is logged once under "ipc" and rethrown unchanged,
 * so callers still see the command's "<message> (<code>)" string.
 */
export async function callCommand<T = unknown>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return await invoke<T>(name, args);
  } catch (error) {
    logLine("error", "ipc", `${name}: ${describeError(error)}`);
    throw error;
  }
}
