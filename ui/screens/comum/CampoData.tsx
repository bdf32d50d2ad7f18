import { useContext, useId, useLayoutEffect, useRef, useState, type InputHTMLAttributes, type Ref } from 'react';
import { CalendarDays } from 'lucide-react';
import { lerDataDigitada, passoNaData, textoDaData } from '../../data/dataDigitada';
import { Calendario } from './Calendario';
import { ligarRef, primeiroRecusado, useEntradaDigitada } from './entradaDigitada';
import { ContextoAvisos } from './servicos';

type PropsEntrada = Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'defaultValue' | 'onChange' | 'type'>;

interface Props extends PropsEntrada {
  /** YYYY-MM-DD, or "" for none. */
  valor: string;
  /**
   * Each date the text comes to hold (YYYY-MM-DD), or "" once it is emptied.
   * Text that is no date yet is not reported: a form refuses it, a filter keeps
   * the date it had.
   */
  aoMudar: (data: string) => void;
  ref?: Ref<HTMLInputElement>;
}

// Room the calendar needs beside the field (its width, and its height with a margin).
const LARGURA_CALENDARIO = 272;
const ALTURA_CALENDARIO = 330;

/**
 * A date typed as people write it (31032026, 31/3/2026, 31-03-2026), shown as
 * dd/mm/aaaa whatever language the engine is in, with a calendar beside it.
 */
export function CampoData({ valor, aoMudar, className, onFocus, onBlur, onMouseUp, onKeyDown, onInvalid, disabled, ref, ...resto }: Props) {
  const avisos = useContext(ContextoAvisos);
  const [texto, setTexto] = useState(() => textoDaData(valor));
  // The sentence under the field waits until the field is left or the form is
  // refused: half a date is no mistake while it is being typed.
  const [conferido, setConferido] = useState(false);
  const [calendario, setCalendario] = useState<{ acima: boolean; aDireita: boolean } | null>(null);
  const caixa = useRef<HTMLDivElement>(null);
  const entrada = useRef<HTMLInputElement>(null);
  const idAviso = useId();
  const digitada = useEntradaDigitada({ onFocus, onMouseUp });
  // The part an arrow moved, selected once React has written the new text.
  const parteMovida = useRef<[number, number] | null>(null);
  const { aviso } = lerDataDigitada(texto);
  const mostrarAviso = aviso !== undefined && conferido;

  // Only a change of the date from outside rewrites the text; text that is no
  // date stays on leaving the field, so the form refuses it.
  useLayoutEffect(() => {
    if (!digitada.focado.current) setTexto(textoDaData(valor));
  }, [valor]);

  // A form holding text that is no date cannot be submitted, whichever button or key submits it.
  useLayoutEffect(() => {
    entrada.current?.setCustomValidity(aviso ?? '');
  }, [aviso]);

  useLayoutEffect(() => {
    if (!parteMovida.current) return;
    entrada.current?.setSelectionRange(...parteMovida.current);
    parteMovida.current = null;
  });

  const escrever = (novo: string) => {
    setTexto(novo);
    const { data } = lerDataDigitada(novo);
    if (data !== undefined && data !== valor) aoMudar(data);
  };

  const abrirCalendario = () => {
    const lugar = caixa.current?.getBoundingClientRect();
    setCalendario({
      acima: lugar !== undefined && lugar.bottom + ALTURA_CALENDARIO > window.innerHeight && lugar.top > ALTURA_CALENDARIO,
      aDireita: lugar !== undefined && lugar.right < LARGURA_CALENDARIO,
    });
  };

  const fecharCalendario = () => {
    setCalendario(null);
    entrada.current?.focus();
  };

  return (
    <div
      onBlur={(evento) => {
        if (!(evento.relatedTarget instanceof Node && evento.currentTarget.contains(evento.relatedTarget))) setCalendario(null);
      }}
    >
      {/* The button and the calendar are placed against the box of the text alone, whatever is said under it. */}
      <div ref={caixa} className="relative">
        <input
          {...resto}
          ref={ligarRef(entrada, ref)}
          type="text"
          autoComplete="off"
          placeholder="dd/mm/aaaa"
          disabled={disabled}
          aria-invalid={mostrarAviso}
          aria-describedby={mostrarAviso ? idAviso : undefined}
          className={`campo pr-10 tabular-nums aria-invalid:border-red-400 aria-invalid:focus:ring-red-100 ${className ?? ''}`}
          value={texto}
          {...digitada.eventos}
          onChange={(evento) => {
            digitada.editou();
            setConferido(false);
            escrever(evento.target.value);
          }}
          onKeyDown={(evento) => {
            onKeyDown?.(evento);
            if (evento.defaultPrevented) return;
            if (evento.key === 'ArrowDown' && evento.altKey) {
              evento.preventDefault();
              abrirCalendario();
              return;
            }
            if ((evento.key !== 'ArrowUp' && evento.key !== 'ArrowDown') || evento.altKey || evento.ctrlKey || evento.metaKey) return;
            const passo = passoNaData(texto, evento.currentTarget.selectionStart ?? 0, evento.key === 'ArrowUp' ? 1 : -1);
            if (!passo) return;
            evento.preventDefault();
            digitada.editou();
            setConferido(false);
            parteMovida.current = [passo.inicio, passo.fim];
            escrever(passo.texto);
          }}
          onBlur={(evento) => {
            digitada.saiu();
            setConferido(true);
            if (aviso === undefined) setTexto(textoDaData(valor));
            onBlur?.(evento);
          }}
          onInvalid={(evento) => {
            setConferido(true);
            if (aviso !== undefined && primeiroRecusado(evento.currentTarget)) avisos?.avisar(aviso, 'erro');
            onInvalid?.(evento);
          }}
        />
        <button
          type="button"
          // One stop for Tab: the keyboard opens the calendar with Alt+↓.
          tabIndex={-1}
          disabled={disabled}
          className="btn-icone absolute top-1/2 right-1 -translate-y-1/2"
          aria-label="Abrir calendário"
          title="Escolher no calendário (Alt+↓)"
          aria-haspopup="dialog"
          aria-expanded={calendario !== null}
          // The focus stays where it is, so a press that closes the calendar does not first close it by leaving it.
          onMouseDown={(evento) => evento.preventDefault()}
          onClick={() => (calendario ? fecharCalendario() : abrirCalendario())}
        >
          <CalendarDays size={16} />
        </button>
        {calendario && (
          <Calendario
            selecionado={lerDataDigitada(texto).data || valor}
            acima={calendario.acima}
            aDireita={calendario.aDireita}
            aoFechar={fecharCalendario}
            aoEscolher={(data) => {
              setConferido(false);
              escrever(textoDaData(data));
              fecharCalendario();
            }}
          />
        )}
      </div>
      {mostrarAviso && (
        <p id={idAviso} className="mt-1 text-xs text-red-600">
          {aviso}
        </p>
      )}
    </div>
  );
}
