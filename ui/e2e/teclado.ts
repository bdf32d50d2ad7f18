// A person at the keyboard: every key goes through WebDriver's actions, as a
// real key press would, and is counted, and the focus can be asked where it is.

import { Key, type WebDriver } from 'selenium-webdriver';
import type { Texto } from './tela';

/** The focused element as assistive technology names it. */
export interface Foco {
  /** Tag name, lower case ("body" when nothing has the focus). */
  elemento: string;
  /** aria-label, else the label's text, else the element's own text, blanks made one. */
  nome: string;
  /** The title of the dialog holding it, when it sits in one. */
  dialogo: string | null;
}

const LER_FOCO = `
const el = document.activeElement || document.body;
const limpo = (t) => (t || '').replace(/\\s+/g, ' ').trim();
const rotulo = el.labels && el.labels[0] ? (el.labels[0].querySelector('.rotulo') || el.labels[0]).textContent : '';
const dialogo = el.closest('[role=dialog]');
return {
  elemento: el.tagName.toLowerCase(),
  nome: limpo(el.getAttribute('aria-label') || rotulo || el.textContent),
  dialogo: dialogo ? dialogo.getAttribute('aria-label') : null,
};`;

export function lerFoco(driver: WebDriver): Promise<Foco> {
  return driver.executeScript<Foco>(LER_FOCO);
}

function confere(texto: Texto, nome: string): boolean {
  return typeof texto === 'string' ? nome === texto : texto.test(nome);
}

export class Teclado {
  /** Keys pressed so far; a chord (Ctrl+S) is one, a typed text one per character. */
  teclas = 0;

  constructor(private readonly driver: WebDriver) {}

  async digitar(texto: string): Promise<void> {
    await this.driver.actions().sendKeys(texto).perform();
    this.teclas += [...texto].length;
  }

  async teclar(tecla: string): Promise<void> {
    await this.driver.actions().sendKeys(tecla).perform();
    this.teclas += 1;
  }

  async combinar(modificador: string, tecla: string): Promise<void> {
    await this.driver.actions().keyDown(modificador).sendKeys(tecla).keyUp(modificador).perform();
    this.teclas += 1;
  }

  /** Presses Tab until the focus reaches the element named `nome`; fails after `limite` presses. */
  async tabularAte(nome: Texto, limite = 80): Promise<void> {
    for (let vez = 0; vez <= limite; vez += 1) {
      if (confere(nome, (await lerFoco(this.driver)).nome)) return;
      if (vez < limite) await this.teclar(Key.TAB);
    }
    throw new Error(`${limite} Tabs não levaram o foco a ${String(nome)}`);
  }
}

/** Waits until the focus is on the element named `nome` (and in that dialog, or out of any); returns it. */
export async function esperarFoco(driver: WebDriver, nome: Texto, dialogo: string | null = null): Promise<Foco> {
  let foco: Foco | undefined;
  try {
    await driver.wait(
      async () => {
        foco = await lerFoco(driver);
        return confere(nome, foco.nome) && foco.dialogo === dialogo;
      },
      20000,
    );
  } catch {
    throw new Error(`o foco não chegou a ${String(nome)}${dialogo ? ` em "${dialogo}"` : ''}: está em ${JSON.stringify(foco)}`);
  }
  return foco!;
}
