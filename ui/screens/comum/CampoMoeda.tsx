import { useContext, useId, useLayoutEffect, useRef, useState, type InputHTMLAttributes, type Ref } from 'react';
import { AVISO_VALOR_INVALIDO, formatarNumero, lerNumero, valorEmReaisValido } from '../../data/formatos';
import { ContextoAvisos } from './servicos';

type PropsEntrada = Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'defaultValue' | 'onChange' | 'type'>;

interface Props extends PropsEntrada {
  valor: number | undefined;
  /** Every edit: the number read from the text, and whether the text is an amount at all. */
  aoMudar: (valor: number, valido: boolean) => void;
  ref?: Ref<HTMLInputElement>;
}

function textoDe(valor: number | undefined): string {
  return valor ? formatarNumero(valor) : '';
}

type Controle = HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement | HTMLButtonElement;

function validavel(elemento: Element): elemento is Controle {
  return 'willValidate' in elemento && 'validity' in elemento;
}

/**
 * Whether this field is the first control of its form that the engine refuses:
 * one refusal gives one notice, and a required field before it speaks first.
 */
function primeiroRecusado(entrada: HTMLInputElement): boolean {
  const controles = entrada.form ? [...entrada.form.elements] : [entrada];
  return controles.filter(validavel).find((controle) => controle.willValidate && !controle.validity.valid) === entrada;
}

export function CampoMoeda({
  valor,
  aoMudar,
  className,
  onFocus,
  onBlur,
  onMouseUp,
  onInvalid,
  ref,
  ...resto
}: Props) {
  const avisos = useContext(ContextoAvisos);
  const [texto, setTexto] = useState(() => textoDe(valor));
  const entrada = useRef<HTMLInputElement>(null);
  const idAviso = useId();
  // While the user types, the text stays exactly as typed; the number is only
  // written back in its formatted form once the field is left.
  const focado = useRef(false);
  // The amount proposed when the field got the focus is meant to be replaced:
  // the first click on it, whether it brought the focus or came after an
  // autofocus or a Tab, selects it whole. WebKit collapses the selection when
  // that button comes up (the press fell inside the selection), so the release's
  // default is cancelled. Once edited or clicked, a click is for placing the caret.
  const selecionarNoClique = useRef(false);
  const valido = valorEmReaisValido(texto);

  // Only a change of the number from outside rewrites the text; text the user
  // left invalid stays on leaving the field, so the form refuses it instead of
  // rounding it away.
  useLayoutEffect(() => {
    if (!focado.current) setTexto(textoDe(valor));
  }, [valor]);

  // A form holding text that is not an amount cannot be submitted, whichever
  // button or key submits it.
  useLayoutEffect(() => {
    entrada.current?.setCustomValidity(valido ? '' : AVISO_VALOR_INVALIDO);
  }, [valido]);

  const ligar = (elemento: HTMLInputElement | null) => {
    entrada.current = elemento;
    if (typeof ref === 'function') ref(elemento);
    else if (ref) ref.current = elemento;
  };

  return (
    <div>
      <div className="relative">
        <span className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-slate-500">R$</span>
        <input
          {...resto}
          ref={ligar}
          type="text"
          inputMode="decimal"
          aria-invalid={!valido}
          aria-describedby={valido ? undefined : idAviso}
          className={`campo pl-9 text-right tabular-nums aria-invalid:border-red-400 aria-invalid:focus:ring-red-100 ${className ?? ''}`}
          value={texto}
          onFocus={(evento) => {
            focado.current = true;
            selecionarNoClique.current = true;
            evento.currentTarget.select();
            onFocus?.(evento);
          }}
          onMouseUp={(evento) => {
            const { selectionStart: inicio, selectionEnd: fim, value } = evento.currentTarget;
            // A drag of the user's own is left as dragged.
            const inteiraOuNada = (inicio === 0 && fim === value.length) || inicio === fim;
            if (selecionarNoClique.current && inteiraOuNada) {
              evento.preventDefault();
              evento.currentTarget.select();
            }
            selecionarNoClique.current = false;
            onMouseUp?.(evento);
          }}
          onChange={(evento) => {
            const digitado = evento.target.value;
            selecionarNoClique.current = false;
            setTexto(digitado);
            aoMudar(lerNumero(digitado), valorEmReaisValido(digitado));
          }}
          onBlur={(evento) => {
            focado.current = false;
            selecionarNoClique.current = false;
            if (valido) setTexto(textoDe(valor));
            onBlur?.(evento);
          }}
          onInvalid={(evento) => {
            if (!valido && primeiroRecusado(evento.currentTarget)) avisos?.avisar(AVISO_VALOR_INVALIDO, 'erro');
            onInvalid?.(evento);
          }}
        />
      </div>
      {!valido && (
        <p id={idAviso} className="mt-1 text-xs text-red-600">
          {AVISO_VALOR_INVALIDO}
        </p>
      )}
    </div>
  );
}
