import { isApiError } from "../../shared/api/api-error";

export const SIGN_IN_FAILURE_FALLBACK = "Jix could not be reached. Check your connection and try again.";
export const CANCELLED_TEXT = "Sign-in was cancelled in Discord.";
export const UNFINISHED_TEXT = "Sign-in didn't finish. Try again from here.";
export const SESSION_ENDED_TEXT = "Your session with Jix ended, so you were signed out. Sign in again to carry on.";
export const TOO_LATE_TEXT = "Sign-in took too long to come back. Try again from here.";

export function signInFailureText(error: unknown): string {
  if (isApiError(error) && typeof error.body.detail === "string" && error.body.detail) return error.body.detail;
  return SIGN_IN_FAILURE_FALLBACK;
}
