import { CircleCheck, TriangleAlert } from 'lucide-react';
import type { Aviso } from '../data/interacao';

// Notices go away by time only, so they take no clicks at all.
export function Avisos({ avisos }: { avisos: Aviso[] }) {
  return (
    <div className="pointer-events-none fixed right-5 bottom-5 z-[60] flex flex-col gap-2">
      {avisos.map((aviso) =>
        aviso.tipo === 'erro' ? (
          <div
            key={aviso.id}
            role="alert"
            className="flex max-w-sm items-start gap-2 rounded-md border border-red-200 bg-red-50 px-3.5 py-2.5 text-red-700 shadow-lg"
          >
            <TriangleAlert size={16} className="mt-0.5 shrink-0" />
            <span>{aviso.texto}</span>
          </div>
        ) : (
          <div
            key={aviso.id}
            role="status"
            className="flex max-w-sm items-start gap-2 rounded-md border border-emerald-200 bg-white px-3.5 py-2.5 text-slate-700 shadow-lg"
          >
            <CircleCheck size={16} className="mt-0.5 shrink-0 text-emerald-600" />
            <span>{aviso.texto}</span>
          </div>
        ),
      )}
    </div>
  );
}
