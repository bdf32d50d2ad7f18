import { useRef } from 'react';
import { ImagePlus } from 'lucide-react';
import { prepararLogo } from '../../settings/prepararLogo';

interface Props {
  logo: string;
  /** Called with the new data URL, or '' to remove it. Nothing is saved here. */
  aoMudar: (logo: string) => void;
}

export function EscolhaLogo({ logo, aoMudar }: Props) {
  const seletor = useRef<HTMLInputElement>(null);

  function escolhido(arquivos: FileList | null) {
    const arquivo = arquivos?.[0];
    // Emptied at once, so picking the same file again is a change too.
    if (seletor.current) seletor.current.value = '';
    if (!arquivo) return;
    // A file that is not a picture leaves the logo as it was; the failure
    // goes to the window's catcher, which logs it and shows it.
    void prepararLogo(arquivo).then(aoMudar);
  }

  return (
    <div className="col-span-2">
      <span className="rotulo">Logo</span>
      <div className="flex items-center gap-3">
        <div className="flex size-16 shrink-0 items-center justify-center overflow-hidden rounded-md border border-dashed border-slate-300 bg-slate-50">
          {logo ? (
            <img src={logo} alt="Logo da empresa" className="max-h-full max-w-full object-contain" />
          ) : (
            <ImagePlus size={20} className="text-slate-400" aria-hidden />
          )}
        </div>
        <div className="flex flex-col items-start gap-1">
          <button
            type="button"
            className="text-xs font-medium text-marca-600 hover:underline"
            onClick={() => seletor.current?.click()}
          >
            Escolher imagem
          </button>
          {logo && (
            <button type="button" className="text-xs font-medium text-red-600 hover:underline" onClick={() => aoMudar('')}>
              Remover
            </button>
          )}
        </div>
        <input
          ref={seletor}
          type="file"
          accept="image/png,image/jpeg"
          className="hidden"
          data-testid="arquivo-logo"
          onChange={(evento) => escolhido(evento.target.files)}
        />
      </div>
    </div>
  );
}
