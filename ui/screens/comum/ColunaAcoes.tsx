interface Props {
  /** Width of the column, such as "w-24". */
  className: string;
}

/** The header over a table's row buttons: nothing to see, a name for screen readers. */
export function ColunaAcoes({ className }: Props) {
  return (
    <th className={className}>
      <span className="sr-only">Ações</span>
    </th>
  );
}
