import { Copy } from 'lucide-react';
import { Modal } from '../comum/Modal';
import { useInterface } from '../comum/servicos';

interface Props {
  codigo: string;
  aoFechar: () => void;
}

/** Shows a new recovery code the only time it exists in the clear. */
export function DialogoCodigoRecuperacao({ codigo, aoFechar }: Props) {
  const { avisar, tentar } = useInterface();

  return (
    <Modal titulo="Anote seu código de recuperação" largura={448} aoFechar={aoFechar}>
      <p className="text-slate-600">
        Se você esquecer a senha, este código permite entrar no Quintabel. Anote em papel ou guarde no celular. Ele
        <strong> não será mostrado novamente</strong>.
      </p>
      <div className="my-5 rounded-md border border-slate-200 bg-slate-50 py-4 text-center font-mono text-2xl tracking-widest text-slate-900 select-all">
        {codigo}
      </div>
      <div className="flex justify-end gap-2">
        <button
          type="button"
          className="btn-secundario"
          onClick={() => void tentar(() => navigator.clipboard.writeText(codigo), 'Código copiado.')}
        >
          <Copy size={16} />
          Copiar
        </button>
        <button
          type="button"
          className="btn-primario"
          onClick={() => {
            aoFechar();
            avisar('Senha definida. Ela será pedida ao abrir o Quintabel.');
          }}
        >
          Já anotei
        </button>
      </div>
    </Modal>
  );
}
