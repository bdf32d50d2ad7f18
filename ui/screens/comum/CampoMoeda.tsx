import { useEffect, useRef, useState, type InputHTMLAttributes } from 'react';
import { formatarNumero, lerNumero } from '../../data/formatos';

type PropsEntrada = Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'defaultValue' | 'onChange' | 'type'>;

interface Props extends PropsEntrada {
  valor: number | undefined;
  aoMudar: (valor: number) => void;
}

function textoDe(valor: number | undefined): string {
  return valor ? formatarNumero(valor) : '';
}

export function CampoMoeda({ valor, aoMudar, className, onFocus, onBlur, onMouseDown, onMouseUp, ...resto }: Props) {
  const [texto, setTexto] = useState(() => textoDe(valor));
  // While the user types, the text stays exactly as typed; the number is only
  // written back in its formatted form once the field is left.
  const focado = useRef(false);
  // Entering the field selects the whole amount, so typing replaces it. On a
  // mouse click WebKit undoes that selection when the button comes up (the
  // press fell inside the selection the focus handler made), so the click that
  // brought the focus cancels the release's default and keeps the whole amount
  // selected, unless the user dragged a selection of their own.
  const selecionarAoSoltar = useRef(false);

  useEffect(() => {
    if (!focado.current) setTexto(textoDe(valor));
  }, [valor]);

  return (
    <div className="relative">
      <span className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-slate-400">R$</span>
      <input
        {...resto}
        type="text"
        inputMode="decimal"
        className={`campo pl-9 text-right tabular-nums ${className ?? ''}`}
        value={texto}
        onMouseDown={(evento) => {
          selecionarAoSoltar.current = document.activeElement !== evento.currentTarget;
          onMouseDown?.(evento);
        }}
        onFocus={(evento) => {
          focado.current = true;
          evento.currentTarget.select();
          onFocus?.(evento);
        }}
        onMouseUp={(evento) => {
          const { selectionStart: inicio, selectionEnd: fim, value } = evento.currentTarget;
          const inteiraOuNada = (inicio === 0 && fim === value.length) || inicio === fim;
          if (selecionarAoSoltar.current && inteiraOuNada) {
            evento.preventDefault();
            evento.currentTarget.select();
          }
          selecionarAoSoltar.current = false;
          onMouseUp?.(evento);
        }}
        onChange={(evento) => {
          setTexto(evento.target.value);
          aoMudar(lerNumero(evento.target.value));
        }}
        onBlur={(evento) => {
          focado.current = false;
          selecionarAoSoltar.current = false;
          setTexto(textoDe(valor));
          onBlur?.(evento);
        }}
      />
    </div>
  );
}
