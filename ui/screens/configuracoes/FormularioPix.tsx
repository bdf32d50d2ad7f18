import { useEffect, useState, type FormEvent } from 'react';
import { QrCode, Save } from 'lucide-react';
import type { Empresa } from '../../data/tipos';
import { Campo } from '../comum/Campo';
import { useInterface } from '../comum/servicos';
import { lerPix, salvarPix } from '../../pix/configPix';
import {
  ajustarParaPix,
  LIMITE_CIDADE_PIX,
  LIMITE_NOME_PIX,
  PIX_DESLIGADO,
  TIPOS_CHAVE_PIX,
  validarPix,
  type ConfigPix,
  type TipoChavePix,
} from '../../pix/pix';

const EXEMPLOS: Record<TipoChavePix, string> = {
  cpf_cnpj: '000.000.000-00',
  telefone: '(11) 98765-4321',
  email: 'voce@exemplo.com',
  aleatoria: '123e4567-e89b-12d3-a456-426614174000',
};

/** The shop's Pix key and receiver, which put a Pix box on its documents and a code in its reminders. */
export function FormularioPix({ empresa }: { empresa: Empresa }) {
  const { avisar, tentar } = useInterface();
  const [pix, setPix] = useState<ConfigPix>(PIX_DESLIGADO);
  const [aviso, setAviso] = useState<string | null>(null);

  useEffect(() => {
    void lerPix().then(setPix);
  }, []);

  // The receiver's suggestion follows the company as the section holds it.
  const sugestao = {
    nome: ajustarParaPix(empresa.nome, LIMITE_NOME_PIX),
    cidade: ajustarParaPix(empresa.cidade, LIMITE_CIDADE_PIX),
  };

  function mudar(mudanca: Partial<ConfigPix>) {
    setPix((atual) => ({ ...atual, ...mudanca }));
    setAviso(null);
  }

  // The receiver starts from the company, trimmed to what the code carries, once a key is typed:
  // with no key the fields stay empty and the page does not repeat the company's name.
  function mudarChave(chave: string) {
    setPix((atual) => ({
      ...atual,
      chave,
      nome: atual.nome || sugestao.nome,
      cidade: atual.cidade || sugestao.cidade,
    }));
    setAviso(null);
  }

  async function salvar(evento: FormEvent) {
    evento.preventDefault();
    const invalido = validarPix(pix);
    if (invalido !== null) {
      setAviso(invalido);
      avisar(invalido, 'erro');
      return;
    }
    const desligado = pix.chave.trim() === '';
    await tentar(async () => {
      const recusado = await salvarPix(pix);
      if (recusado !== null) throw new Error(recusado);
    }, desligado ? 'Pix desativado nos documentos.' : 'Dados do Pix salvos.');
  }

  return (
    <form className="mt-6 flex flex-col gap-4 border-t border-slate-200 pt-6" aria-label="Pix" onSubmit={(evento) => void salvar(evento)}>
      <div>
        <h3 className="font-semibold text-slate-900">
          <QrCode size={16} className="inline-block align-[-3px] text-marca-600" /> Pix
        </h3>
        <p className="mt-1 text-slate-500">
          Com uma chave, recibos com valor a receber, orçamentos e extratos trazem o QR Code e o Pix copia e cola, e as
          cobranças pelo WhatsApp levam o código. Deixe a chave em branco para não usar.
        </p>
      </div>
      <div className="grid grid-cols-6 gap-3">
        <Campo rotulo="Tipo de chave" className="col-span-2">
          <select className="campo" value={pix.tipo} onChange={(evento) => mudar({ tipo: evento.target.value as TipoChavePix })}>
            {TIPOS_CHAVE_PIX.map((tipo) => (
              <option key={tipo.valor} value={tipo.valor}>
                {tipo.rotulo}
              </option>
            ))}
          </select>
        </Campo>
        <Campo rotulo="Chave Pix" className="col-span-4">
          <input
            type="text"
            className="campo"
            placeholder={EXEMPLOS[pix.tipo]}
            value={pix.chave}
            aria-invalid={aviso?.startsWith('Chave') || undefined}
            onChange={(evento) => mudarChave(evento.target.value)}
          />
        </Campo>
        <Campo rotulo="Nome do recebedor" dica={`Até ${LIMITE_NOME_PIX} caracteres; os acentos saem no código Pix.`} className="col-span-4">
          <input
            type="text"
            className="campo"
            placeholder={sugestao.nome}
            value={pix.nome}
            aria-invalid={aviso?.startsWith('Nome') || undefined}
            onChange={(evento) => mudar({ nome: evento.target.value })}
          />
        </Campo>
        <Campo rotulo="Cidade do recebedor" dica={`Até ${LIMITE_CIDADE_PIX} caracteres.`} className="col-span-2">
          <input
            type="text"
            className="campo"
            placeholder={sugestao.cidade}
            value={pix.cidade}
            aria-invalid={aviso?.startsWith('Cidade') || undefined}
            onChange={(evento) => mudar({ cidade: evento.target.value })}
          />
        </Campo>
      </div>
      {aviso !== null && (
        <p role="alert" className="text-sm text-red-600">
          {aviso}
        </p>
      )}
      <div>
        <button type="submit" className="btn-primario">
          <Save size={16} /> Salvar Pix
        </button>
      </div>
    </form>
  );
}
