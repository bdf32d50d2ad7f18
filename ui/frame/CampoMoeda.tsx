import { useEffect, useRef, useState, type InputHTMLAttributes } from 'react';
import { formatarNumero, lerNumero } from '../data/formatos';

type PropsEntrada = Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'defaultValue' | 'onChange' | 'type'>;

interface Props extends PropsEntrada {
  valor: number | undefined;
  aoMudar: (valor: number) => void;
}

function textoDe(valor: number | undefined): string {
  return valor ? formatarNumero(valor) : '';
}

export function CampoMoeda({ valor, aoMudar, className, onFocus, onBlur, ...resto }: Props) {
  const [texto, setTexto] = useState(() => textoDe(valor));
  // While the user types, the text stays exactly as typed; the number is only
  // written back in its formatted form once the field is left.
  const focado = useRef(false);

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
        onFocus={(evento) => {
          focado.current = true;
          evento.currentTarget.select();
          onFocus?.(evento);
        }}
        onChange={(evento) => {
          setTexto(evento.target.value);
          aoMudar(lerNumero(evento.target.value));
        }}
        onBlur={(evento) => {
          focado.current = false;
          setTexto(textoDe(valor));
          onBlur?.(evento);
        }}
      />
    </div>
  );
}
