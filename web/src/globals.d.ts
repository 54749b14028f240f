/** True only under the development server in a plain browser. */
declare const __TAVRIN_BROWSER_DEV__: boolean;
/** True only in the build that the browser tests load. */
declare const __TAVRIN_PAGETEST__: boolean;
