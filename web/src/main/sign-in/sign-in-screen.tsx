import { motion, useReducedMotion } from "motion/react";
import { DiscordIcon } from "../../shared/ui/discord-icon";
import { Button } from "../../shared/ui/button";
import { Logo } from "../../shared/ui/logo";
import { Spinner } from "../../shared/ui/spinner";
import { cardVariants, withoutBlur } from "../../shared/motion/tokens";
import { useAccount } from "../account/account-provider";
import { TitleBar } from "../frame/title-bar";

export function SignInScreen() {
  const { status, error, signIn } = useAccount();
  const reduced = useReducedMotion() === true;
  const waiting = status === "signingIn";
  return (
    <div className="flex h-full flex-col bg-background">
      <TitleBar bare />
      <main className="relative flex flex-1 items-center justify-center overflow-hidden px-6 pb-[var(--jx-title-bar)]">
        <div
          aria-hidden
          className="pointer-events-none absolute left-1/2 top-[38%] size-[520px] -translate-x-1/2 -translate-y-1/2 rounded-full bg-[radial-gradient(closest-side,#ffffff0d,transparent)]"
        />
        <motion.section
          aria-labelledby="sign-in-heading"
          className="relative flex w-[var(--jx-sign-in-width)] flex-col items-center text-center"
          variants={reduced ? withoutBlur(cardVariants) : cardVariants}
          initial="hidden"
          animate="shown"
        >
          <Logo size={76} className="mb-7 rounded-[18px] shadow-pop" />
          <h1 id="sign-in-heading" className="text-2xl text-ink">
            Sign in to Jix
          </h1>
          {error ? (
            <p role="alert" className="mt-3 max-w-[320px] text-sm leading-relaxed text-warn">
              {error}
            </p>
          ) : (
            <p className="mt-3 max-w-[320px] text-sm leading-relaxed text-ink-3">
              You'll be sent to Discord in your browser, and once you've signed in it'll bring you back to Jix.
            </p>
          )}
          <Button size="lg" className="mt-8 w-full" onClick={signIn}>
            {waiting ? <Spinner size={17} className="text-accent-ink/70" /> : <DiscordIcon size={18} />}
            {waiting ? "Waiting for Discord" : "Continue with Discord"}
          </Button>
        </motion.section>
      </main>
    </div>
  );
}
