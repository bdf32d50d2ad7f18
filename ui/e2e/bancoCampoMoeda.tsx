// A bench for CampoMoeda in the product's own page: the widget as the screens
// use it (a parent keeping the number), after a plain field to Tab from, over
// everything else on the page. Built and injected by campoMoeda.produto.ts.

import { useState } from 'react';
import { createRoot } from 'react-dom/client';
import { CampoMoeda } from '../screens/comum/CampoMoeda';

function Banco() {
  const [valor, setValor] = useState(1234.5);
  return (
    <div className="fixed inset-0 z-50 flex flex-col gap-4 bg-white p-8" style={{ width: 320 }}>
      <input aria-label="Antes" className="campo" />
      <CampoMoeda aria-label="Valor" valor={valor} aoMudar={setValor} />
      <output data-valor={valor}>{valor}</output>
    </div>
  );
}

const raiz = document.createElement('div');
document.body.append(raiz);
createRoot(raiz).render(<Banco />);
