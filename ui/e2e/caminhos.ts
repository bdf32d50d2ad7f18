// Where the product-engine suite finds the program, the drivers, the browser
// and the clock library.

import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const PROGRAMA = resolve(dirname(fileURLToPath(import.meta.url)), '../../build/quintabel');

/** Debian's webkit2gtk-driver. */
export const DRIVER = '/usr/bin/WebKitWebDriver';

/** Debian's chromium-driver and the browser it drives. */
export const DRIVER_CHROMIUM = '/usr/bin/chromedriver';
export const CHROMIUM = '/usr/bin/chromium';

const MULTIARCH: Record<string, string> = { x64: 'x86_64-linux-gnu', arm64: 'aarch64-linux-gnu' };

/** Debian's libfaketime, the thread-safe variant: the program and WebKit run many threads. */
export const FAKETIME = `/usr/lib/${MULTIARCH[process.arch] ?? `${process.arch}-linux-gnu`}/faketime/libfaketimeMT.so.1`;
