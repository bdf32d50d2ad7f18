import { useContext, useId, useLayoutEffect, useRef, useState, type InputHTMLAttributes, type Ref } from 'react';
import { AVISO_VALOR_INVALIDO, formatarNumero, lerNumero, valorEmReaisValido } from '../../data/formatos';
import { ligarRef, primeiroRecusado, useEntradaDigitada } from './entradaDigitada';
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
  const digitada = useEntradaDigitada({ onFocus, onMouseUp });
  const valido = valorEmReaisValido(texto);

  // Only a change of the number from outside rewrites the text; text the user
  // left invalid stays on leaving the field, so the form refuses it instead of
  // rounding it away.
  useLayoutEffect(() => {
    if (!digitada.focado.current) setTexto(textoDe(valor));
  }, [valor]);

  // A form holding text that is not an amount cannot be submitted, whichever
  // button or key submits it.
  useLayoutEffect(() => {
    entrada.current?.setCustomValidity(valido ? '' : AVISO_VALOR_INVALIDO);
  }, [valido]);

  return (
    <div>
      <div className="relative">
        <span className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-slate-500">R$</span>
        <input
          {...resto}
          ref={ligarRef(entrada, ref)}
          type="text"
          inputMode="decimal"
          aria-invalid={!valido}
          aria-describedby={valido ? undefined : idAviso}
          className={`campo pl-9 text-right tabular-nums aria-invalid:border-red-400 aria-invalid:focus:ring-red-100 ${className ?? ''}`}
          value={texto}
          {...digitada.eventos}
          onChange={(evento) => {
            const digitado = evento.target.value;
            digitada.editou();
            setTexto(digitado);
            aoMudar(lerNumero(digitado), valorEmReaisValido(digitado));
          }}
          onBlur={(evento) => {
            digitada.saiu();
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
