/*
 * Reads a script line by line, splits each line into words and looks the first one up in a table
 * of handlers, which act on the engine or print an answer. Handlers and their helpers throw
 * Failure to give up. Run catches it, adds the script's name and line number and returns 2, so the
 * lines after it do not run.
 */
#include "app/Driver.h"

#include <cmath>
#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>

#include "platform/core/ParseNumber.h"
#include "platform/scene/Engine.h"
#include "platform/text/Label.h"

namespace bd {

Driver::Driver(Engine& engine, std::ostream& out) : engine_(engine), out_(out) { AddBuiltins(); }

void Driver::AddCommand(const std::string& name, std::string usage, size_t minArgs, size_t maxArgs,
                        Handler handler) {
  // A later command of the same name replaces the earlier one, built-ins included.
  commands_[name] = {std::move(usage), minArgs, maxArgs, std::move(handler)};
}

bool Driver::Tokenize(const std::string& line, Args& words, std::string& error) {
  words.clear();
  std::string cur;
  // inWord is tracked apart from cur so that "" counts as a word, though an empty one. Quotes may
  // also open in the middle of a word: a"b c"d is the single word ab cd.
  bool inWord = false, quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    if (quoted) {
      if (ch == '"') {
        quoted = false;
      } else {
        cur += ch;
      }
    } else if (ch == '#') {
      // Outside quotes, # ends the line even inside a word: `tap Play#1` gives tap and Play.
      break;
    } else if (ch == '"') {
      quoted = true;
      inWord = true;
    } else if (ch == ' ' || ch == '\t' || ch == '\r') {
      if (inWord) words.push_back(cur);
      cur.clear();
      inWord = false;
    } else {
      cur += ch;
      inWord = true;
    }
  }
  if (quoted) {
    error = "unterminated quote";
    return false;
  }
  if (inWord) words.push_back(cur);
  return true;
}

SceneObject& Driver::Object(const std::string& path, bool mustBeActive) const {
  if (const char* problem = ObjectPath::Problem(path)) {
    throw Failure{"\"" + path + "\" is not an object path (" + problem + ")"};
  }
  // This lookup accepts inactive objects, so a path that leads nowhere and an object that is
  // merely inactive get different messages.
  SceneObject* o = engine_.scene().FindPath(path, true);
  if (!o) throw Failure{"no object \"" + path + "\""};
  if (mustBeActive && !o->ActiveInHierarchy()) {
    // Another object of that path may be the active one.
    if (SceneObject* active = engine_.scene().FindPath(path, false); active && active->ActiveInHierarchy()) {
      return *active;
    }
    throw Failure{"object \"" + path + "\" is not active"};
  }
  return *o;
}

int Driver::IntArg(const std::string& text, const char* what) {
  int v = 0;
  if (!ParseNumber(text, v)) {
    throw Failure{std::string(what) + " must be a whole number, not \"" + text + "\""};
  }
  return v;
}

double Driver::FloatArg(const std::string& text, const char* what) {
  double v = 0;
  if (!ParseNumber(text, v)) {
    throw Failure{std::string(what) + " must be a number, not \"" + text + "\""};
  }
  return v;
}

void Driver::AddBuiltins() {
  AddCommand("frames", "frames N", 1, 1, [this](const Args& a) {
    const int n = IntArg(a[0], "N");
    if (n < 0) throw Failure{"N must not be negative"};
    engine_.RunFrames(n);
  });
  AddCommand("seconds", "seconds S", 1, 1, [this](const Args& a) {
    const double s = FloatArg(a[0], "S");
    if (s < 0) throw Failure{"S must not be negative"};
    const double until = engine_.time().gameTime() + s;
    // Whole frames run until the end time is reached, so the last may pass it. The 1e-9 allows for
    // rounding in summed frame times: ten steps of 0.1 add up to 0.9999999999999999, which would
    // otherwise fall short of 1 and cost an eleventh frame.
    while (engine_.time().gameTime() < until - 1e-9) {
      // Paused, game time stands still: waiting for it would never end.
      if (engine_.paused()) throw Failure{"the game is paused, so no game time passes: use frames N, or resume"};
      engine_.RunFrame(engine_.headlessFrame());
    }
  });
  AddCommand("call", "call OBJECT OPERATION [ARG]", 2, 3, [this](const Args& a) {
    SceneObject& o = Object(a[0], true);
    const OperationInfo* op = nullptr;
    for (const auto& c : o.components()) {
      // The first component whose class has the operation decides which argument is expected. The
      // call itself goes through the object's Send, not to that component.
      if ((op = c->Class().FindOperation(a[1]))) break;
    }
    if (!op) throw Failure{"object \"" + a[0] + "\" has no operation \"" + a[1] + "\""};
    Value arg;
    if (op->argType == ValueType::None) {
      if (a.size() == 3) throw Failure{a[1] + " takes no argument"};
    } else {
      if (a.size() < 3) throw Failure{a[1] + " needs an argument: " + ToString(op->argType)};
      if (op->argType == ValueType::Object) {
        // Unlike the target of the call, an object passed as argument may be inactive.
        arg = ObjectRef(&Object(a[2], false));
      } else if (!ParseScalar(a[2], op->argType, arg)) {
        throw Failure{a[1] + " takes " + ToString(op->argType) + ", not \"" + a[2] + "\""};
      }
    }
    o.Send(a[1], arg);
  });
  // The queries look objects up with mustBeActive false, so they answer for inactive ones as well.
  AddCommand("text", "text OBJECT", 1, 1, [this](const Args& a) {
    const Label* label = Object(a[0], false).TryGet<Label>();
    if (!label) throw Failure{"object \"" + a[0] + "\" has no label"};
    out_ << label->text << '\n';
  });
  AddCommand("active", "active OBJECT", 1, 1, [this](const Args& a) {
    out_ << (Object(a[0], false).ActiveInHierarchy() ? "true" : "false") << '\n';
  });
  AddCommand("count", "count TAG", 1, 1, [this](const Args& a) {
    out_ << engine_.scene().FindAllWithTag(a[0]).size() << '\n';
  });
  AddCommand("position", "position OBJECT", 1, 1, [this](const Args& a) {
    out_ << FormatValue(Object(a[0], false).position()) << '\n';
  });
  AddCommand("field", "field OBJECT BEHAVIOUR FIELD", 3, 3, [this](const Args& a) {
    SceneObject& o = Object(a[0], false);
    Component* c = o.FindComponent(a[1]);
    if (!c) throw Failure{"object \"" + a[0] + "\" has no " + a[1]};
    const FieldInfo* f = c->Class().FindField(a[2]);
    if (!f) throw Failure{a[1] + " has no field \"" + a[2] + "\""};
    out_ << FormatValue(f->get(*c)) << '\n';
  });
  AddCommand("prefs", "prefs", 0, 0, [this](const Args&) {
    // Starting from an object makes empty prefs print as {} and not null.
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : engine_.prefs().All()) j[k] = v;
    out_ << j.dump() << '\n';
  });
  AddCommand("reload", "reload", 0, 0, [this](const Args&) { engine_.Reload(); });
  // This only sets a flag. Run tests it before reading the next line, so the quit line still
  // settles the prefs and flushes the output.
  AddCommand("quit", "quit", 0, 0, [this](const Args&) { quit_ = true; });
}

int Driver::Run(std::istream& script, const std::string& name, std::ostream& err) {
  std::string line;
  int lineNo = 0;
  Args words;
  // Cleared so that a driver stopped by `quit` can run another script.
  quit_ = false;
  // A closed window ends the script as `quit` would.
  while (!quit_ && !engine_.quitRequested() && std::getline(script, line)) {
    ++lineNo;
    std::string error;
    auto fail = [&](const std::string& message) {
      // Answers already printed go out before the error, which keeps them in order when both
      // streams share a terminal.
      out_.flush();
      err << name << ':' << lineNo << ": " << message << '\n';
      return 2;
    };
    if (!Tokenize(line, words, error)) return fail(error);
    // Blank and comment-only lines are skipped after counting, so reported line numbers match the
    // script.
    if (words.empty()) continue;
    auto it = commands_.find(words[0]);
    if (it == commands_.end()) return fail("unknown command \"" + words[0] + "\"");
    const Command& cmd = it->second;
    const Args args(words.begin() + 1, words.end());
    // The counts leave out the command's own name. Handlers index their required arguments
    // unchecked because of this test, and look at the size only for optional ones.
    if (args.size() < cmd.minArgs || args.size() > cmd.maxArgs) return fail("usage: " + cmd.usage);
    try {
      cmd.handler(args);
    } catch (const Failure& f) {
      return fail(f.message);
    }
    // What the command stored is on disk before the script goes on (the stores write on a thread
    // of their own): whoever reads the data folder after a line's answer finds what it wrote.
    engine_.prefs().Settle();
    out_.flush();
  }
  return 0;
}

}  // namespace bd
