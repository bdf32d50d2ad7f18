import { useId, useRef, useState, type KeyboardEvent } from 'react';
import { Plus, Trash2 } from 'lucide-react';
import { arredondar, formatarMoeda, formatarQuantidade, lerNumero } from '../../data/formatos';
import type { Item } from '../../data/tipos';
import { CampoMoeda } from './CampoMoeda';
import { ColunaAcoes } from './ColunaAcoes';

interface Props {
  /** Rows read back from the database keep their extra fields (id, owner) untouched. */
  itens: readonly Item[];
  /** Receives every change as a whole new list. */
  aoMudar: (itens: Item[]) => void;
  /** Descriptions offered while an item is typed. */
  sugestoes?: readonly string[];
}

/** A quantity typed into an existing row: nothing usable, zero or less counts as one. */
function quantidadeDaLinha(texto: string): number {
  const q = lerNumero(texto);
  return q > 0 ? q : 1;
}

function comSubtotal(item: Item): Item {
  return { ...item, subtotal: arredondar(item.quantidade * item.valor_unitario) };
}

// The typed text lives here only while the box has the focus; otherwise the box
// shows its row's own quantity, so removing a row above never leaves a stale text.
// Each keystroke reaches the row at once: Enter saves the form around the editor
// without leaving the box, and must save what the box shows.
function QuantidadeDaLinha({ valor, aoMudar }: { valor: number; aoMudar: (valor: number) => void }) {
  const [digitado, setDigitado] = useState<string | null>(null);
  return (
    <input
      type="text"
      inputMode="decimal"
      aria-label="Quantidade"
      className="campo text-center"
      value={digitado ?? formatarQuantidade(valor)}
      onFocus={(evento) => setDigitado(evento.currentTarget.value)}
      onChange={(evento) => {
        setDigitado(evento.target.value);
        aoMudar(quantidadeDaLinha(evento.target.value));
      }}
      onBlur={() => setDigitado(null)}
    />
  );
}

/**
 * The item list of a sale, quote or expense. Built for the keyboard: Enter in the
 * entry row adds the item and puts the cursor back on its description.
 */
export function EditorItens({ itens, aoMudar, sugestoes = [] }: Props) {
  const [quantidade, setQuantidade] = useState('1');
  const [descricao, setDescricao] = useState('');
  const [valor, setValor] = useState(0);
  const [valorValido, setValorValido] = useState(true);
  const entradaDescricao = useRef<HTMLInputElement>(null);
  const entradaValor = useRef<HTMLInputElement>(null);
  const lista = useId();

  const mudarItem = (indice: number, mudanca: Partial<Item>) =>
    aoMudar(itens.map((item, i) => (i === indice ? comSubtotal({ ...item, ...mudanca }) : item)));

  const adicionar = () => {
    // A price that is not an amount is shown where it was typed, not added rounded.
    if (!valorValido) {
      entradaValor.current?.focus();
      entradaValor.current?.reportValidity();
      return;
    }
    const q = lerNumero(quantidade);
    const texto = descricao.trim();
    if (texto !== '' && q > 0) {
      aoMudar([...itens, { quantidade: q, descricao: texto, valor_unitario: valor, subtotal: arredondar(q * valor) }]);
      setQuantidade('1');
      setDescricao('');
      setValor(0);
    }
    entradaDescricao.current?.focus();
  };

  // Enter here belongs to the editor: it never submits the form around it.
  const aoTeclarNaEntrada = (evento: KeyboardEvent<HTMLInputElement>) => {
    if (evento.key !== 'Enter') return;
    evento.preventDefault();
    adicionar();
  };

  const total = itens.reduce((soma, item) => soma + item.subtotal, 0);

  return (
    <div className="cartao overflow-hidden">
      <table className="tabela table-fixed">
        <thead>
          <tr>
            <th className="w-24 text-center">Qtd</th>
            <th>Descrição</th>
            <th className="w-44 text-right">Valor unitário</th>
            <th className="w-36 text-right">Subtotal</th>
            <ColunaAcoes className="w-12" />
          </tr>
        </thead>
        <tbody>
          {itens.map((item, indice) => (
            <tr key={indice}>
              <td className="py-1.5">
                <QuantidadeDaLinha valor={item.quantidade} aoMudar={(q) => mudarItem(indice, { quantidade: q })} />
              </td>
              <td className="py-1.5">
                <input
                  type="text"
                  aria-label="Descrição"
                  className="campo"
                  value={item.descricao}
                  onChange={(evento) => mudarItem(indice, { descricao: evento.target.value })}
                />
              </td>
              <td className="py-1.5">
                <CampoMoeda
                  aria-label="Valor unitário"
                  valor={item.valor_unitario}
                  aoMudar={(v) => mudarItem(indice, { valor_unitario: v })}
                />
              </td>
              <td className="py-1.5 text-right font-medium tabular-nums">{formatarMoeda(item.subtotal)}</td>
              <td className="py-1.5 text-right">
                <button
                  type="button"
                  className="btn-icone hover:text-red-600"
                  title="Remover"
                  aria-label="Remover"
                  onClick={() => aoMudar(itens.filter((_, i) => i !== indice))}
                >
                  <Trash2 size={16} />
                </button>
              </td>
            </tr>
          ))}
          <tr className="bg-marca-50/40">
            <td className="py-2">
              <input
                type="text"
                inputMode="decimal"
                aria-label="Quantidade do novo item"
                className="campo text-center"
                value={quantidade}
                onChange={(evento) => setQuantidade(evento.target.value)}
                onKeyDown={aoTeclarNaEntrada}
              />
            </td>
            <td className="py-2">
              <input
                ref={entradaDescricao}
                type="text"
                aria-label="Descrição do novo item"
                className="campo"
                placeholder="Descrição do produto ou serviço"
                list={lista}
                value={descricao}
                onChange={(evento) => setDescricao(evento.target.value)}
                onKeyDown={aoTeclarNaEntrada}
              />
              <datalist id={lista}>
                {sugestoes.map((sugestao) => (
                  <option key={sugestao} value={sugestao} />
                ))}
              </datalist>
            </td>
            <td className="py-2">
              <CampoMoeda
                ref={entradaValor}
                aria-label="Valor unitário do novo item"
                placeholder="0,00"
                valor={valor}
                aoMudar={(novo, valido) => {
                  setValor(novo);
                  setValorValido(valido);
                }}
                onKeyDown={aoTeclarNaEntrada}
              />
            </td>
            <td className="py-2 text-right text-slate-500 tabular-nums">
              {formatarMoeda(arredondar(lerNumero(quantidade) * valor))}
            </td>
            <td className="py-2 text-right">
              <button
                type="button"
                className="inline-flex size-8 items-center justify-center rounded-md bg-marca-600 text-white transition-colors hover:bg-marca-700"
                title="Adicionar (Enter)"
                aria-label="Adicionar"
                onClick={adicionar}
              >
                <Plus size={16} />
              </button>
            </td>
          </tr>
        </tbody>
      </table>
      <div className="flex items-center justify-between gap-4 border-t border-slate-200 bg-slate-50 px-4 py-3">
        <span className="text-slate-500">{itens.length} item(ns) · pressione Enter para adicionar</span>
        <span className="text-base font-semibold text-slate-900 tabular-nums">Total {formatarMoeda(total)}</span>
      </div>
    </div>
  );
}
