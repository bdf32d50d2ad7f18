// @vitest-environment jsdom
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { AVISO_VALOR_INVALIDO } from '../../data/formatos';
import type { Item } from '../../data/tipos';
import { EditorItens } from './EditorItens';

afterEach(cleanup);

// The owner form, as the sale, quote and expense forms hold the list.
function Dono({ inicial, enviar }: { inicial: Item[]; enviar: () => void }) {
  const [itens, setItens] = useState<Item[]>(inicial);
  return (
    <form
      onSubmit={(evento) => {
        evento.preventDefault();
        enviar();
      }}
    >
      <EditorItens itens={itens} aoMudar={setItens} sugestoes={['Corte', 'Escova']} />
      <output data-testid="itens">{JSON.stringify(itens)}</output>
      <button type="submit">Salvar</button>
    </form>
  );
}

function montar(inicial: Item[] = []) {
  const enviar = vi.fn();
  render(<Dono inicial={inicial} enviar={enviar} />);
  const itens = () => JSON.parse(screen.getByTestId('itens').textContent ?? '[]') as Item[];
  return {
    enviar,
    itens,
    usuario: userEvent.setup(),
    quantidade: screen.getByLabelText('Quantidade do novo item') as HTMLInputElement,
    descricao: screen.getByLabelText('Descrição do novo item') as HTMLInputElement,
    valor: screen.getByLabelText('Valor unitário do novo item') as HTMLInputElement,
  };
}

const item = (quantidade: number, descricao: string, valor_unitario: number): Item => ({
  quantidade,
  descricao,
  valor_unitario,
  subtotal: Math.round(quantidade * valor_unitario * 100) / 100,
});

const rodape = () => screen.getByText(/item\(ns\)/).parentElement!;

describe('EditorItens entry row', () => {
  it.each(['quantity', 'description', 'unit value'] as const)(
    'Enter in the %s adds the item, resets the row and returns to the description without submitting the form',
    async (onde) => {
      const { usuario, quantidade, descricao, valor, itens, enviar } = montar();
      await usuario.clear(quantidade);
      await usuario.type(quantidade, '2,5');
      await usuario.type(descricao, 'Corte');
      await usuario.type(valor, '10');
      const alvo = { quantity: quantidade, description: descricao, 'unit value': valor }[onde];
      await usuario.type(alvo, '{Enter}');

      expect(itens()).toEqual([{ quantidade: 2.5, descricao: 'Corte', valor_unitario: 10, subtotal: 25 }]);
      expect([quantidade.value, descricao.value, valor.value]).toEqual(['1', '', '']);
      expect(document.activeElement).toBe(descricao);
      expect(enviar).not.toHaveBeenCalled();
      expect(rodape().textContent).toBe('1 item(ns) · pressione Enter para adicionar' + 'Total R$\u00a025,00');
    },
  );

  it.each([
    ['quantity 0', '0', 'Corte'],
    ['a negative quantity', '-2', 'Corte'],
    ['an unreadable quantity', 'abc', 'Corte'],
    ['an empty description', '1', ''],
    ['a description of blanks', '1', '   '],
  ])('refuses %s silently: focus to the description, nothing added, form not submitted', async (_, q, texto) => {
    const { usuario, quantidade, descricao, valor, itens, enviar } = montar();
    await usuario.clear(quantidade);
    await usuario.type(quantidade, q);
    if (texto) await usuario.type(descricao, texto);
    await usuario.type(valor, '5');
    await usuario.type(quantidade, '{Enter}');

    expect(itens()).toEqual([]);
    expect(document.activeElement).toBe(descricao);
    expect(enviar).not.toHaveBeenCalled();
    expect(quantidade.value).toBe(q);
  });

  it('trims the description, accepts a unit value of 0, and the add button neither submits nor needs Enter', async () => {
    const { usuario, descricao, itens, enviar } = montar();
    await usuario.type(descricao, '  Brinde  ');
    await usuario.click(screen.getByRole('button', { name: 'Adicionar' }));
    expect(itens()).toEqual([{ quantidade: 1, descricao: 'Brinde', valor_unitario: 0, subtotal: 0 }]);
    expect(enviar).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(descricao);
  });

  it('previews the subtotal rounded to cents and the footer sums the rounded subtotals', async () => {
    const { usuario, quantidade, descricao, valor } = montar();
    await usuario.clear(quantidade);
    await usuario.type(quantidade, '1,5');
    await usuario.type(valor, '0,05');
    const previa = valor.closest('tr')!.querySelectorAll('td')[3];
    expect(previa.textContent).toBe('R$\u00a00,08');

    await usuario.type(descricao, 'Parafuso{Enter}');
    await usuario.clear(quantidade);
    await usuario.type(quantidade, '1,5');
    await usuario.type(descricao, 'Porca');
    await usuario.type(valor, '0,05{Enter}');
    // 0.08 + 0.08, not 1.5 × 0.05 × 2 = 0.15 rounded once.
    expect(rodape().textContent).toContain('Total R$\u00a00,16');
  });

  it.each(['0,333', '1.234', '12a'])(
    'refuses to add a unit value %j that is no amount, and says so at the field',
    async (digitado) => {
      const { usuario, descricao, valor, itens, enviar } = montar();
      await usuario.type(descricao, 'Parafuso');
      await usuario.type(valor, digitado);
      await usuario.type(descricao, '{Enter}');
      await usuario.click(screen.getByRole('button', { name: 'Adicionar' }));

      expect(itens()).toEqual([]);
      expect(enviar).not.toHaveBeenCalled();
      expect(document.activeElement).toBe(valor);
      expect([valor.value, descricao.value]).toEqual([digitado, 'Parafuso']);
      expect(valor.getAttribute('aria-invalid')).toBe('true');
      expect(screen.getByText(AVISO_VALOR_INVALIDO)).toBeTruthy();

      await usuario.clear(valor);
      await usuario.type(valor, '0,33{Enter}');
      expect(itens()).toEqual([{ quantidade: 1, descricao: 'Parafuso', valor_unitario: 0.33, subtotal: 0.33 }]);
    },
  );

  it('attaches the suggestions to the entry description only', () => {
    const { descricao } = montar([item(1, 'Corte', 30)]);
    const lista = document.getElementById(descricao.getAttribute('list')!)!;
    expect([...lista.querySelectorAll('option')].map((o) => o.value)).toEqual(['Corte', 'Escova']);
    expect(screen.getByLabelText('Descrição').getAttribute('list')).toBeNull();
  });
});

describe('EditorItens existing rows', () => {
  it.each([
    ['cleared', '', 1],
    ['zero', '0', 1],
    ['negative', '-3', 1],
    ['unreadable', 'x', 1],
    ['fractional', '1,5', 1.5],
  ])('a quantity %s (%j) counts as %s at once and reads so on leaving the field', async (_, texto, esperado) => {
    const { usuario, itens } = montar([item(2, 'Corte', 30)]);
    const campo = screen.getByLabelText('Quantidade') as HTMLInputElement;
    await usuario.clear(campo);
    if (texto) await usuario.type(campo, texto);
    // Enter may save the form before the field is left.
    expect(itens()[0].quantidade).toBe(esperado);
    expect(campo.value).toBe(texto);
    await usuario.tab();
    expect(itens()[0]).toEqual({ quantidade: esperado, descricao: 'Corte', valor_unitario: 30, subtotal: esperado * 30 });
    expect(campo.value).toBe(String(esperado).replace('.', ','));
  });

  it('updates the description as typed, untrimmed, and the unit value with its subtotal on every change', async () => {
    const { usuario, itens } = montar([item(3, 'Corte', 10)]);
    const descricao = screen.getByLabelText('Descrição');
    await usuario.clear(descricao);
    await usuario.type(descricao, ' Corte curto ');
    expect(itens()[0].descricao).toBe(' Corte curto ');

    await usuario.type(screen.getByLabelText('Valor unitário'), '0,333');
    expect(itens()[0]).toMatchObject({ valor_unitario: 0.333, subtotal: 1 });
  });

  it('keeps the extra fields of rows read back from the database', async () => {
    const gravado = { ...item(1, 'Corte', 30), id: 41, venda_id: 7 };
    const { usuario, itens } = montar([gravado]);
    await usuario.type(screen.getByLabelText('Descrição'), 'x');
    expect(itens()[0]).toEqual({ ...gravado, descricao: 'Cortex' });
  });

  it('removing the first of three leaves the other two showing their own values', async () => {
    const { usuario, itens } = montar([item(1, 'Corte', 30), item(2, 'Escova', 45.5), item(0.5, 'Hidratação', 80)]);
    const primeira = screen.getAllByRole('row')[1];
    await usuario.click(within(primeira).getByRole('button', { name: 'Remover' }));

    expect(itens().map((i) => i.descricao)).toEqual(['Escova', 'Hidratação']);
    const linhas = screen.getAllByRole('row').slice(1, 3);
    const mostrado = linhas.map((linha) =>
      within(linha)
        .getAllByRole('textbox')
        .map((campo) => (campo as HTMLInputElement).value),
    );
    expect(mostrado).toEqual([
      ['2', 'Escova', '45,50'],
      ['0,5', 'Hidratação', '80,00'],
    ]);
    expect(rodape().textContent).toBe('2 item(ns) · pressione Enter para adicionar' + 'Total R$\u00a0131,00');
  });

  it('Enter in an existing row is left to the enclosing form, which submits', async () => {
    const { usuario, enviar, itens } = montar([item(1, 'Corte', 30)]);
    await usuario.type(screen.getByLabelText('Descrição'), '{Enter}');
    expect(enviar).toHaveBeenCalledTimes(1);
    expect(itens()).toHaveLength(1);
  });
});
