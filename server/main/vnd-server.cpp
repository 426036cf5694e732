// vnd-server: the application server of the sales-maintenance screen over
// HTTP. Brings the database's schema up to date (or creates the demo
// database), serves until SIGINT or SIGTERM, then finishes the requests in
// progress and exits. With --verificar-auditoria it only walks the audit
// trail's hash chain and reports.

#include <signal.h>

#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/sqlconnection.h"
#include "server/appserver.h"
#include "server/audit.h"
#include "server/demodata.h"
#include "server/httpserver.h"
#include "server/operations_all.h"
#include "server/schema.h"

namespace {

constexpr const char* kUsage =
    "Uso: vnd-server --db <banco> [opções]\n"
    "\n"
    "  --db <banco>          arquivo SQLite (/var/lib/vnd/vnd.db) ou conexão PostgreSQL\n"
    "                        (postgresql://usuario:senha@servidor/banco)\n"
    "  --listen host:porta   endereço de escuta (padrão 127.0.0.1:8600, só local)\n"
    "  --demo                cria e preenche o banco de demonstração se ele não existir\n"
    "  --workers N           leituras atendidas ao mesmo tempo, e outras tantas gravações\n"
    "                        (padrão 8)\n"
    "  --session-idle MIN    minutos sem chamadas até a sessão expirar (padrão 480)\n"
    "  --verificar-auditoria confere o encadeamento da trilha de auditoria do banco e\n"
    "                        sai (0: íntegra; 1: violada, com o primeiro elo quebrado)\n"
    "  --help                mostra esta ajuda\n";

struct Options {
  std::string db;
  std::string host = "127.0.0.1";
  int port = 8600;
  bool demo = false;
  int workers = 8;
  int sessionIdleMinutes = 480;
  bool verifyAudit = false;
};

bool parseInt(std::string_view text, int& out, int min, int max) {
  int v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size() || v < min || v > max) return false;
  out = v;
  return true;
}

// "host:port", "[::1]:port" or ":port" (loopback).
bool parseListen(std::string_view text, Options& o) {
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || !parseInt(text.substr(colon + 1), o.port, 1, 65535)) return false;
  std::string_view host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (!host.empty()) o.host = std::string(host);
  return true;
}

// Answers the exit status when the program should stop here (-1: go on).
int parseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--demo") {
      o.demo = true;
    } else if (arg == "--verificar-auditoria") {
      o.verifyAudit = true;
    } else if (arg == "--db" && hasValue) {
      o.db = argv[++i];
    } else if (arg == "--listen" && hasValue && parseListen(argv[i + 1], o)) {
      ++i;
    } else if (arg == "--workers" && hasValue && parseInt(argv[i + 1], o.workers, 1, 256)) {
      ++i;
    } else if (arg == "--session-idle" && hasValue && parseInt(argv[i + 1], o.sessionIdleMinutes, 1, 7 * 24 * 60)) {
      ++i;
    } else {
      std::cerr << "vnd-server: opção inválida ou incompleta: " << arg << "\n\n" << kUsage;
      return 2;
    }
  }
  if (o.db.empty()) {
    std::cerr << "vnd-server: informe o banco com --db.\n\n" << kUsage;
    return 2;
  }
  return -1;
}

void prepareDatabase(const Options& o) {
  bool empty;
  {
    platform::SqlConnection conn(o.db);
    empty = server::schemaVersion(conn.session()) == 0;
    if (!empty || !o.demo) {
      const int version = server::migrate(conn.session());
      std::cerr << "vnd-server: banco na versão " << version << " do esquema\n";
      return;
    }
  }
  std::cerr << "vnd-server: criando o banco de demonstração...\n";
  server::createDemoDatabase(o.db);
}

// Reads only: a database whose schema predates the trail is reported, not
// migrated.
int verifyAudit(const Options& o) {
  try {
    platform::SqlConnection conn(o.db);
    if (const int version = server::schemaVersion(conn.session()); version < 7) {
      std::cerr << "vnd-server: o banco (versão " << version
                << " do esquema) ainda não tem trilha de auditoria; inicie o servidor uma vez para atualizá-lo.\n";
      return 2;
    }
    const server::AuditCheck check = server::verifyAuditTrail(conn.session());
    (check.ok ? std::cout : std::cerr) << check.message << '\n';
    return check.ok ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "vnd-server: " << e.what() << '\n';
    return 2;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (const int status = parseArgs(argc, argv, o); status >= 0) return status;
  if (o.verifyAudit) return verifyAudit(o);

  // Blocked before any thread starts, so every thread inherits the mask and
  // only the sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    prepareDatabase(o);
    server::OperationRegistry registry;
    server::registerAllOperations(registry);
    const size_t operations = registry.names().size();
    server::AppServerOptions appOptions;
    // Reads and writes have workers of their own, each worker one session.
    appOptions.databaseSessions = 2 * o.workers;
    appOptions.sessionIdle = std::chrono::minutes(o.sessionIdleMinutes);
    server::AppServer app(o.db, std::move(registry), appOptions);
    server::HttpServerOptions httpOptions;
    httpOptions.workers = o.workers;
    server::HttpServer http(app, httpOptions);
    const int port = http.start(o.host, o.port);
    std::cerr << "vnd-server: " << app.serverObject() << " em http://" << o.host << ":" << port << " (" << operations
              << " operações)\n";
    int sig = 0;
    sigwait(&stopSignals, &sig);
    std::cerr << "vnd-server: encerrando\n";
    http.stop();
  } catch (const std::exception& e) {
    std::cerr << "vnd-server: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
