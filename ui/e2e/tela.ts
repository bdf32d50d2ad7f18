// Finding what a user sees on the product's page, by the texts the user reads:
// visible text, a field's label, a button's name. Each finder waits for the
// element, since the page answers the host asynchronously.

import { error, Key, type WebDriver, type WebElement } from 'selenium-webdriver';

export type Texto = string | RegExp;

export interface OpcoesBusca {
  /** CSS selector of the region to search in ("aside", "[role=dialog]"); the whole page when absent. */
  dentro?: string;
  prazo?: number;
}

const PRAZO = 20000;

// Runs in the page. Texts are compared on textContent with runs of white space
// made one, so CSS upper-casing does not change what a test writes.
const ACHAR = `
const [tipo, texto, fonte, bandeiras, dentro] = arguments;
const raiz = dentro ? document.querySelector(dentro) : document.body;
if (!raiz) return [];
const limpo = (t) => (t || '').replace(/\\s+/g, ' ').trim();
const confere = (t) => (fonte !== null ? new RegExp(fonte, bandeiras).test(limpo(t)) : limpo(t) === texto);
const visivel = (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden';
const todos = [...raiz.querySelectorAll('*')];
let achados;
if (tipo === 'texto') {
  achados = todos.filter((el) => confere(el.textContent) && ![...el.children].some((f) => confere(f.textContent)));
} else if (tipo === 'botao') {
  achados = todos.filter((el) => (el.matches('button, [role=button]')) &&
    (confere(el.textContent) || confere(el.getAttribute('aria-label'))));
} else {
  const controles = 'input, select, textarea';
  achados = [];
  for (const el of todos) {
    if (el.matches('label')) {
      const rotulo = el.querySelector('.rotulo');
      const controle = el.control || el.querySelector(controles);
      if (controle && confere(rotulo ? rotulo.textContent : el.textContent)) achados.push(controle);
    } else if (el.matches(controles) && (confere(el.getAttribute('aria-label')) || confere(el.getAttribute('placeholder')))) {
      achados.push(el);
    }
  }
}
return achados.filter(visivel);
`;

type Tipo = 'texto' | 'botao' | 'campo';

function argumentos(tipo: Tipo, texto: Texto, dentro?: string): unknown[] {
  const regra = typeof texto === 'string' ? [texto, null, null] : ['', texto.source, texto.flags];
  return [tipo, ...regra, dentro ?? null];
}

// The page may replace an element between the script finding it and the driver
// taking hold of it: that look found nothing yet, and the next one tries again.
async function buscar(driver: WebDriver, tipo: Tipo, texto: Texto, dentro?: string): Promise<WebElement[]> {
  try {
    return await driver.executeScript<WebElement[]>(ACHAR, ...argumentos(tipo, texto, dentro));
  } catch (erro) {
    if (erro instanceof error.StaleElementReferenceError) return [];
    throw erro;
  }
}

// Only how many: no element crosses to the driver, so none can go stale on the way.
function contar(driver: WebDriver, tipo: Tipo, texto: Texto, dentro?: string): Promise<number> {
  return driver.executeScript<number>(`return (function () {${ACHAR}}).apply(null, arguments).length;`, ...argumentos(tipo, texto, dentro));
}

async function esperarUm(driver: WebDriver, tipo: Tipo, texto: Texto, opcoes: OpcoesBusca): Promise<WebElement> {
  let achado: WebElement | undefined;
  await driver.wait(
    async () => {
      [achado] = await buscar(driver, tipo, texto, opcoes.dentro);
      return achado !== undefined;
    },
    opcoes.prazo ?? PRAZO,
    `não apareceu ${tipo} ${String(texto)}${opcoes.dentro ? ` em ${opcoes.dentro}` : ''}`,
  );
  return achado!;
}

/** Waits until a visible element shows exactly this text (or matches it) and returns the innermost one. */
export function esperarTexto(driver: WebDriver, texto: Texto, opcoes: OpcoesBusca = {}): Promise<WebElement> {
  return esperarUm(driver, 'texto', texto, opcoes);
}

/** Waits until no visible element shows this text. */
export async function esperarSumir(driver: WebDriver, texto: Texto, opcoes: OpcoesBusca = {}): Promise<void> {
  await driver.wait(
    async () => (await contar(driver, 'texto', texto, opcoes.dentro)) === 0,
    opcoes.prazo ?? PRAZO,
    `${String(texto)} continua na tela`,
  );
}

/** The control of the field with this label (or aria-label, or placeholder). */
export function campo(driver: WebDriver, rotulo: Texto, opcoes: OpcoesBusca = {}): Promise<WebElement> {
  return esperarUm(driver, 'campo', rotulo, opcoes);
}

/** The button with this text or aria-label. */
export function botao(driver: WebDriver, nome: Texto, opcoes: OpcoesBusca = {}): Promise<WebElement> {
  return esperarUm(driver, 'botao', nome, opcoes);
}

/**
 * A click into the field, then Ctrl+A: what a person does before typing over it. The field is
 * scrolled into view first, as the person scrolls to it: a pointer cannot reach outside the view.
 */
async function clicarESelecionarTudo(elemento: WebElement) {
  const driver = elemento.getDriver();
  await driver.executeScript("arguments[0].scrollIntoView({ block: 'nearest' })", elemento);
  return driver.actions().click(elemento).keyDown(Key.CONTROL).sendKeys('a').keyUp(Key.CONTROL);
}

/** Types into a field as a person does: a click into it, then the keys where the click left the caret. */
export async function digitar(elemento: WebElement, ...teclas: string[]): Promise<void> {
  const driver = elemento.getDriver();
  await driver.executeScript("arguments[0].scrollIntoView({ block: 'nearest' })", elemento);
  await driver.actions().click(elemento).sendKeys(...teclas).perform();
}

/** Replaces what the field holds by typing, as a user who clicks into it, selects all and types over it. */
export async function preencher(elemento: WebElement, texto: string): Promise<void> {
  await (await clicarESelecionarTudo(elemento)).sendKeys(Key.BACK_SPACE).perform();
  if (texto !== '') await elemento.getDriver().actions().sendKeys(texto).perform();
}

/** Types over what the field holds as a person does: a click into it, Ctrl+A, then the keys (Backspace to empty it). */
export async function digitarPorCima(elemento: WebElement, texto: string): Promise<void> {
  await (await clicarESelecionarTudo(elemento)).sendKeys(texto === '' ? Key.BACK_SPACE : texto).perform();
}

/** What the control holds now (its value property, not the attribute). */
export async function valor(elemento: WebElement): Promise<string> {
  return elemento.getDriver().executeScript<string>('return arguments[0].value', elemento);
}
