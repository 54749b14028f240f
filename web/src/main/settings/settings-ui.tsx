// The building blocks of the settings pages: header, sections and rows.

import type { ReactNode } from "react";
import { cn } from "../../shared/ui/cn";

export function PageHeader({ title, description }: { title: string; description?: string }) {
  return (
    <header className="mb-7">
      <h1 className="text-3xl text-ink">{title}</h1>
      {description && <p className="mt-1 text-md text-ink-3">{description}</p>}
    </header>
  );
}

export function SettingsSection({
  title,
  action,
  footnote,
  children,
}: {
  title: string;
  action?: ReactNode;
  footnote?: ReactNode;
  children: ReactNode;
}) {
  return (
    <section className="mb-7" aria-label={title}>
      <div className="mb-2 flex items-center justify-between gap-3 px-1">
        <h2 className="text-xs font-medium tracking-[0.08em] text-ink-3 uppercase">{title}</h2>
        {action}
      </div>
      <div className="divide-y divide-hairline overflow-hidden rounded-card border border-border bg-surface">
        {children}
      </div>
      {footnote && <div className="mt-2 px-1 text-xs text-ink-3">{footnote}</div>}
    </section>
  );
}

export function SettingRow({
  icon,
  title,
  description,
  children,
  className,
}: {
  icon?: ReactNode;
  title: ReactNode;
  description?: ReactNode;
  children?: ReactNode;
  className?: string;
}) {
  return (
    <div className={cn("flex min-h-[60px] items-center gap-3.5 px-4 py-3", className)}>
      {icon && (
        <span className="grid size-8 shrink-0 place-items-center rounded-[10px] border border-hairline bg-surface-raised text-ink-2 [&_svg]:size-[15px]">
          {icon}
        </span>
      )}
      <div className="min-w-0 flex-1">
        <div className="text-md text-ink [overflow-wrap:anywhere]">{title}</div>
        {description && (
          <div className="mt-0.5 text-xs leading-[1.45] text-ink-3 [overflow-wrap:anywhere]">{description}</div>
        )}
      </div>
      {children && <div className="flex shrink-0 items-center gap-2">{children}</div>}
    </div>
  );
}
