import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { dirname, join, normalize } from 'node:path';
import { describe, expect, it } from 'vitest';

// The interface is built in floors: rules and data at the bottom, screens above them, the shell
// (root, frame, routes) on top. Each folder names the folders it may import; anything else, or a
// circle of imports, fails here with the offending files named.

const UI = join(import.meta.dirname, '..');

const REGRAS = ['data', 'pix', 'sales', 'cadastros', 'documents', 'settings'];
const TELAS = ['painel', 'clientes', 'orcamentos', 'despesas', 'relatorios', 'configuracoes'].map((t) => `screens/${t}`);

const PODE_IMPORTAR: Record<string, string[]> = {
  data: [],
  pix: ['data'],
  sales: ['data', 'pix'],
  cadastros: ['data', 'sales'],
  documents: ['data', 'pix', 'sales', 'cadastros'],
  settings: ['data', 'pix', 'documents'],
  assets: [],
  'screens/comum': [...REGRAS, 'assets'],
  // The receiving dialogs and the reminder button live with the sales screens and open from the
  // dashboard, the clients page and the receivables report too.
  'screens/vendas': [...REGRAS, 'assets', 'screens/comum'],
  ...Object.fromEntries(TELAS.map((t) => [t, [...REGRAS, 'assets', 'screens/comum', 'screens/vendas']])),
  frame: [...REGRAS, 'assets', 'screens/comum', 'screens/vendas', ...TELAS],
  main: ['data', 'frame'],
};

const COM_REACT = new Set(['main', 'frame', 'screens/comum', 'screens/vendas', ...TELAS]);
const BIBLIOTECAS_REACT = new Set(['react', 'react-dom', 'react-dom/client', 'lucide-react']);
const SQL = /\b(SELECT\s|INSERT\s+INTO|UPDATE\s+\w+\s+SET|DELETE\s+FROM|CREATE\s+(TABLE|INDEX|VIEW))/;

function ehTeste(arquivo: string): boolean {
  return /\.test\.tsx?$/.test(arquivo) || /^(testes|e2e|medidas|node_modules|dist)\//.test(arquivo);
}

function pastaDe(arquivo: string): string {
  const partes = arquivo.split('/');
  if (partes.length === 1) return arquivo === 'main.tsx' ? 'main' : arquivo;
  return partes[0] === 'screens' ? `screens/${partes[1]}` : partes[0];
}

function resolver(origem: string, importado: string): string | null {
  const base = normalize(join(dirname(origem), importado));
  for (const final of ['', '.ts', '.tsx']) {
    if (existsSync(join(UI, base + final)) && /\.\w+$/.test(base + final)) return base + final;
  }
  return null;
}

interface Fonte {
  arquivo: string;
  texto: string;
  /** Relative imports, resolved to files of the interface. */
  locais: string[];
  externos: string[];
}

function lerFontes(): Fonte[] {
  const arquivos = readdirSync(UI, { recursive: true, encoding: 'utf8' })
    .map((a) => a.split('\\').join('/'))
    .filter((a) => /\.tsx?$/.test(a) && !a.endsWith('.d.ts') && !/^[^/]+\.config\.ts$/.test(a) && !ehTeste(a));
  return arquivos.map((arquivo) => {
    const texto = readFileSync(join(UI, arquivo), 'utf8');
    const importados = [...texto.matchAll(/(?:^|\n)\s*(?:import|export)\s+(?:[\w*{}\s,$]+?\s+from\s+)?['"]([^'"]+)['"]|\bimport\(\s*['"]([^'"]+)['"]\s*\)/g)].map(
      (m) => m[1] ?? m[2],
    );
    const locais: string[] = [];
    const externos: string[] = [];
    for (const importado of importados) {
      if (!importado.startsWith('.')) externos.push(importado);
      else {
        const alvo = resolver(arquivo, importado);
        if (alvo === null) throw new Error(`${arquivo}: não encontrei ${importado}`);
        locais.push(alvo);
      }
    }
    return { arquivo, texto, locais, externos };
  });
}

/** Every circle in a graph, each as the list of its members (Tarjan's strongly connected components). */
function circulos(grafo: Map<string, Set<string>>): string[][] {
  let contador = 0;
  const indice = new Map<string, number>();
  const menor = new Map<string, number>();
  const pilha: string[] = [];
  const naPilha = new Set<string>();
  const achados: string[][] = [];
  const visitar = (no: string) => {
    indice.set(no, contador);
    menor.set(no, contador++);
    pilha.push(no);
    naPilha.add(no);
    for (const vizinho of grafo.get(no) ?? []) {
      if (!indice.has(vizinho)) {
        visitar(vizinho);
        menor.set(no, Math.min(menor.get(no)!, menor.get(vizinho)!));
      } else if (naPilha.has(vizinho)) menor.set(no, Math.min(menor.get(no)!, indice.get(vizinho)!));
    }
    if (menor.get(no) === indice.get(no)) {
      const componente: string[] = [];
      let membro: string;
      do {
        membro = pilha.pop()!;
        naPilha.delete(membro);
        componente.push(membro);
      } while (membro !== no);
      if (componente.length > 1 || grafo.get(no)?.has(no)) achados.push(componente.sort());
    }
  };
  for (const no of grafo.keys()) if (!indice.has(no)) visitar(no);
  return achados;
}

describe('the layering of the interface', () => {
  const fontes = lerFontes();

  it('finds the interface', () => {
    expect(fontes.map((f) => f.arquivo)).toContain('frame/Raiz.tsx');
    expect(fontes.find((f) => f.arquivo === 'frame/rotas.ts')?.locais).toContain('screens/vendas/PaginaVendas.tsx');
  });

  it('every file sits in a folder of the plan and imports only from the folders below it', () => {
    const foraDoPlano = fontes.filter((f) => !(pastaDe(f.arquivo) in PODE_IMPORTAR)).map((f) => f.arquivo);
    expect(foraDoPlano).toEqual([]);
    const proibidas = fontes.flatMap((f) => {
      const de = pastaDe(f.arquivo);
      return f.locais
        .filter((alvo) => pastaDe(alvo) !== de && !PODE_IMPORTAR[de]?.includes(pastaDe(alvo)))
        .map((alvo) => `${f.arquivo} -> ${alvo}`);
    });
    expect(proibidas).toEqual([]);
  });

  it('no file and no folder is part of an import circle', () => {
    const arquivos = new Map(fontes.map((f) => [f.arquivo, new Set(f.locais)]));
    expect(circulos(arquivos)).toEqual([]);
    const pastas = new Map<string, Set<string>>();
    for (const f of fontes) {
      const de = pastaDe(f.arquivo);
      if (!pastas.has(de)) pastas.set(de, new Set());
      for (const alvo of f.locais) if (pastaDe(alvo) !== de) pastas.get(de)!.add(pastaDe(alvo));
    }
    expect(circulos(pastas)).toEqual([]);
  });

  it('only screens and the shell use React, and they hold no SQL', () => {
    const reactFora = fontes
      .filter((f) => !COM_REACT.has(pastaDe(f.arquivo)))
      .filter((f) => f.arquivo.endsWith('.tsx') || f.externos.some((e) => BIBLIOTECAS_REACT.has(e)))
      .map((f) => f.arquivo);
    expect(reactFora).toEqual([]);
    const sqlNasTelas = fontes.filter((f) => COM_REACT.has(pastaDe(f.arquivo)) && SQL.test(f.texto)).map((f) => f.arquivo);
    expect(sqlNasTelas).toEqual([]);
  });

  it('the circle finder finds a circle, and the folder of a screen is its sidebar entry', () => {
    const grafo = new Map([
      ['a', new Set(['b'])],
      ['b', new Set(['c'])],
      ['c', new Set(['a'])],
      ['d', new Set(['a'])],
    ]);
    expect(circulos(grafo)).toEqual([['a', 'b', 'c']]);
    expect(pastaDe('screens/vendas/PaginaVenda.tsx')).toBe('screens/vendas');
    expect(pastaDe('main.tsx')).toBe('main');
  });
});
