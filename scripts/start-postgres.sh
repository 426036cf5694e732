#!/usr/bin/env bash
# Starts the local PostgreSQL cluster of the Debian package (listening on the
# loopback interface only), creates the test role and database when they do
# not exist yet, and prints the connection string the storage tests read from
# VND_TEST_PG:
#
#   export VND_TEST_PG="$(scripts/start-postgres.sh)"
#
# Safe to run again: a running cluster, an existing role or database are left
# as they are. Needs root (or the postgres user) to manage the cluster.
set -euo pipefail

role="${VND_PG_ROLE:-vnd_test}"
password="${VND_PG_PASSWORD:-vnd_test}"
database="${VND_PG_DATABASE:-vnd_test}"

cluster=$(pg_lsclusters --no-header 2>/dev/null | awk 'NR==1 {print $1" "$2}')
if [ -z "$cluster" ]; then
  echo "start-postgres: no PostgreSQL cluster found (install the postgresql package)" >&2
  exit 1
fi
read -r version name <<<"$cluster"
port=$(pg_lsclusters --no-header | awk -v v="$version" -v n="$name" '$1==v && $2==n {print $3}')

as_postgres() {
  if [ "$(id -un)" = postgres ]; then "$@"; else su postgres -c "$(printf '%q ' "$@")"; fi
}

if ! pg_lsclusters --no-header | awk -v v="$version" -v n="$name" '$1==v && $2==n {print $4}' |
    grep -q online; then
  pg_ctlcluster "$version" "$name" start -o "-c listen_addresses=localhost" >&2
fi

for _ in $(seq 1 30); do
  if as_postgres pg_isready -q -h localhost -p "$port"; then break; fi
  sleep 1
done

psql_admin() { as_postgres psql -q -v ON_ERROR_STOP=1 -p "$port" -d postgres -tAc "$1"; }

if [ "$(psql_admin "SELECT 1 FROM pg_roles WHERE rolname = '$role'")" != 1 ]; then
  psql_admin "CREATE ROLE $role LOGIN PASSWORD '$password'" >&2
fi
if [ "$(psql_admin "SELECT 1 FROM pg_database WHERE datname = '$database'")" != 1 ]; then
  psql_admin "CREATE DATABASE $database OWNER $role ENCODING 'UTF8' TEMPLATE template0" >&2
fi

echo "postgresql://$role:$password@localhost:$port/$database"
