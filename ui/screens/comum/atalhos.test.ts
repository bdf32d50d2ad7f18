import { describe, expect, it } from 'vitest';
import { atalhoDaTecla, LINHA_DE_ATALHOS } from './atalhos';

const tecla = (key: string, modificadores: { ctrl?: boolean; alt?: boolean; shift?: boolean; meta?: boolean } = {}) => ({
  key,
  ctrlKey: modificadores.ctrl ?? false,
  altKey: modificadores.alt ?? false,
  shiftKey: modificadores.shift ?? false,
  metaKey: modificadores.meta ?? false,
});

describe('atalhoDaTecla', () => {
  it.each([
    ['Alt+V', tecla('v', { alt: true }), 'novaVenda'],
    ['Alt+V with Caps Lock', tecla('V', { alt: true }), 'novaVenda'],
    ['Alt+C', tecla('c', { alt: true }), 'novoCliente'],
    ['Ctrl+F', tecla('f', { ctrl: true }), 'buscar'],
    ['Ctrl+S', tecla('s', { ctrl: true }), 'salvar'],
    ['Ctrl+Enter', tecla('Enter', { ctrl: true }), 'salvar'],
  ])('%s is a shortcut', (_, evento, atalho) => {
    expect(atalhoDaTecla(evento)).toBe(atalho);
  });

  it.each([
    // AltGr on Windows and some Linux layouts: it types characters, never a shortcut.
    ['Ctrl+Alt+V', tecla('v', { ctrl: true, alt: true })],
    ['Ctrl+Alt+S', tecla('s', { ctrl: true, alt: true })],
    ['a plain v', tecla('v')],
    ['a plain Enter', tecla('Enter')],
    ['Ctrl+V, the paste of every field', tecla('v', { ctrl: true })],
    ['Ctrl+C, the copy of every field', tecla('c', { ctrl: true })],
    ['Alt+S', tecla('s', { alt: true })],
    ['Ctrl+Shift+S', tecla('S', { ctrl: true, shift: true })],
    ['Alt+Shift+V', tecla('V', { alt: true, shift: true })],
    ['Cmd+S', tecla('s', { meta: true })],
    ['Alt+Enter', tecla('Enter', { alt: true })],
  ])('%s is none', (_, evento) => {
    expect(atalhoDaTecla(evento)).toBeUndefined();
  });

  it('the sidebar names every shortcut with its keys', () => {
    expect(LINHA_DE_ATALHOS).toBe('Alt+V nova venda · Alt+C novo cliente · Ctrl+F buscar · Ctrl+S salvar');
  });
});
