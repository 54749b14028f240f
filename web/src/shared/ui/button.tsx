import { Slot } from "@radix-ui/react-slot";
import { cva, type VariantProps } from "class-variance-authority";
import { motion } from "motion/react";
import type { ComponentProps } from "react";
import { springs } from "../motion/tokens";
import { cn } from "./cn";

export const buttonVariants = cva(
  "inline-flex shrink-0 items-center justify-center gap-2 whitespace-nowrap rounded-control font-medium outline-none transition-colors duration-[var(--jx-fast)] ease-jx focus-visible:ring-2 focus-visible:ring-focus disabled:pointer-events-none disabled:opacity-50 [&_svg]:shrink-0",
  {
    variants: {
      variant: {
        default: "bg-primary text-primary-foreground hover:bg-accent-hover",
        secondary: "border border-border bg-control text-ink hover:bg-control-hover",
        ghost: "text-ink-2 hover:bg-surface-hover hover:text-ink",
        outline: "border border-border-strong text-ink hover:bg-surface-hover",
        destructive: "border border-bad-line bg-bad-soft text-bad hover:bg-bad-hover",
      },
      size: {
        xs: "h-6 px-2.5 text-xs",
        sm: "h-8 px-3.5 text-sm",
        md: "h-9 px-4 text-md",
        lg: "h-[var(--jx-control-lg)] px-5 text-md",
        "icon-md": "size-9",
        "icon-sm": "size-8",
        "icon-xs": "size-6",
      },
    },
    defaultVariants: { variant: "default", size: "md" },
  },
);

type ButtonProps = ComponentProps<typeof motion.button> & VariantProps<typeof buttonVariants>;

/** A pill button that lifts on hover and gives a little when pressed. */
export function Button({ className, variant, size, ...props }: ButtonProps) {
  const icon = typeof size === "string" && size.startsWith("icon");
  return (
    <motion.button
      type="button"
      className={cn(buttonVariants({ variant, size }), className)}
      whileHover={icon ? { scale: 1.06 } : { y: -1 }}
      whileTap={icon ? { scale: 0.92 } : { scale: 0.975 }}
      transition={springs.press}
      {...props}
    />
  );
}

export function ButtonSlot({
  className,
  variant,
  size,
  ...props
}: ComponentProps<"span"> & VariantProps<typeof buttonVariants>) {
  return <Slot className={cn(buttonVariants({ variant, size }), className)} {...props} />;
}
