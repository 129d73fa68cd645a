#!/bin/sh
# Server-side smoke run on a scratch database: applies db/ twice (upgrade in place must keep
# data), runs smoke.sql, then checks with two real sessions that each till sees only its own
# open sale, and that the barcode lookup and the open-sale lookup read no table scan.
#
#   MARIADB="mariadb --no-defaults -uroot -S /tmp/x/sock" db/tests/smoke.sh [database]
#
# The database is dropped and recreated. Exit status 0 when everything passed.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
dbdir=$(dirname "$here")
db=${1:-tilvar_smoke}
m="${MARIADB:-mariadb} --default-character-set=utf8mb4"
sal='Tilvar-smoke-salt-0123456789'

fail() { echo "FALHA: $*" >&2; exit 1; }

$m -e "DROP DATABASE IF EXISTS \`$db\`; CREATE DATABASE \`$db\` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci"
load() {
    for f in "$dbdir"/[0-9][0-9]_*.sql; do
        $m "$db" < "$f" || fail "carga de $f"
    done
    $m "$db" -e "CALL adm_DefinirSal('$sal')"
}
load

out=$($m "$db" < "$here/smoke.sql" 2>&1) || { echo "$out" | grep -E 'FALHA|ERROR' >&2; fail "smoke.sql"; }

# Re-applying keeps the data.
before=$($m -N "$db" -e "SELECT COUNT(*) FROM pedido_item")
load
after=$($m -N "$db" -e "SELECT COUNT(*) FROM pedido_item")
[ "$before" = "$after" ] && [ "$before" -gt 0 ] || fail "recarga perdeu dados ($before -> $after)"

cnpj='11.222.333/0001-81'
cx1=$($m -N "$db" -e "SELECT CaixaID FROM caixa WHERE CodEmpresa = 901 AND NomeCaixa = 'CAIXA 1'")
cx2=$($m -N "$db" -e "SELECT CaixaID FROM caixa WHERE CodEmpresa = 901 AND NomeCaixa = 'CAIXA 2'")
ger=$($m -N "$db" -e "SELECT Codigo FROM usuario WHERE CodEmpresa = 901 AND Nome = 'GERENTE'")
$m "$db" -e "CALL SP_AbrirCaixa($cx1, $ger, 100, 901, '$cnpj')"

# Two tills of one company start a sale at the same time; each must read back only its own.
till() {
    $m -N "$db" -e "CALL SP_InserirPedidoVenda(NOW(), $ger, 0, 0, 0, $1, 901, '$cnpj');
                    DO SLEEP(1);
                    CALL SP_ConsultaPedidos(901, '$cnpj');"
}
till "$cx1" > "$db.till1" & p1=$!
till "$cx2" > "$db.till2" & p2=$!
wait $p1 || fail "till 1"
wait $p2 || fail "till 2"
for pair in "1:$cx1" "2:$cx2"; do
    n=${pair%%:*}; cx=${pair#*:}
    rows=$(wc -l < "$db.till$n")
    own=$(awk -F'\t' -v cx="$cx" '$4 == cx' "$db.till$n" | wc -l)
    [ "$rows" -eq 1 ] && [ "$own" -eq 1 ] || fail "till $n viu $rows pedidos ($own do proprio caixa)"
done
rm -f "$db.till1" "$db.till2"

# Index seeks: a fresh session (no open sale of its own) reads no row beyond the key lookups,
# neither by scanning a table nor by walking an index past the sought key.
scan() {
    $m -N "$db" -e "FLUSH STATUS; $1; SHOW SESSION STATUS LIKE 'Handler_read%';" \
        | awk '$1 ~ /^Handler_read_(next|prev|rnd_next)$/ { n += $2 } END { print n + 0 }'
}
[ "$(scan "CALL SP_ConsultaProdutoVenda('17891000100100', 901, '$cnpj')")" = 0 ] \
    || fail "consulta por codigo de barras fez leitura sequencial"
[ "$(scan "CALL SP_ConsultaPedidos(901, '$cnpj')")" = 0 ] \
    || fail "consulta de pedidos abertos fez leitura sequencial"

$m -e "DROP DATABASE \`$db\`"
echo "SMOKE OK"
