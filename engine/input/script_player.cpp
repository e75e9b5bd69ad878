#include "engine/input/script_player.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/ui/collider.h"
#include "engine/ui/widget.h"

namespace engine {
namespace {

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Words separated by blanks; "double quotes" keep blanks inside one word.
std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (i >= s.size()) break;
    std::string word;
    if (s[i] == '"') {
      const auto close = s.find('"', i + 1);
      word = s.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
      i = close == std::string::npos ? s.size() : close + 1;
    } else {
      while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) word += s[i++];
    }
    out.push_back(word);
  }
  return out;
}

bool Number(const std::string& s, double& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  const auto r = std::from_chars(s.data(), end, out);
  return r.ec == std::errc() && r.ptr == end;
}

std::string Join(const std::vector<std::string>& words, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) out += (out.empty() ? "" : " ") + words[i];
  return out;
}

}  // namespace

bool ScriptPlayer::LoadFile(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "the script file '" + path + "' cannot be read";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return Load(ss.str(), error);
}

bool ScriptPlayer::Load(const std::string& text, std::string& error) {
  actions_.clear();
  ongoing_.clear();
  next_ = 0;
  failed_ = false;
  std::istringstream in(text);
  std::string raw;
  double time = 0;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> w = Split(line);
    auto fail = [&](const std::string& why) {
      error = "script line " + std::to_string(lineNo) + ": " + why + " (" + line + ")";
      return false;
    };
    std::size_t i = 0;
    if (w[0] == "at") {
      if (w.size() < 3 || !Number(w[1], time) || time < 0) return fail("'at' wants a time in seconds and an action");
      i = 2;
    }
    Action a;
    a.time = time;
    a.line = lineNo;
    a.verb = w[i];
    const std::size_t argc = w.size() - i - 1;
    if (a.verb == "tap" || a.verb == "press" || a.verb == "release") {
      if (argc == 0) return fail("'" + a.verb + "' wants a node name");
      a.node = Join(w, i + 1, w.size());
    } else if (a.verb == "drag") {
      double n[3];
      std::size_t numbers = 0;
      for (std::size_t k = w.size(); k > i + 2 && numbers < 3; --k) {
        if (!Number(w[k - 1], n[2 - numbers])) break;
        ++numbers;
      }
      if (numbers < 2 || argc < numbers + 1) return fail("'drag' wants a node, DX and DY, and optionally seconds");
      if (numbers == 3) {
        a.delta = {static_cast<float>(n[0]), static_cast<float>(n[1])};
        a.seconds = n[2];
      } else {
        a.delta = {static_cast<float>(n[1]), static_cast<float>(n[2])};
      }
      if (a.seconds < 0) return fail("'drag' wants a time of 0 seconds or more");
      a.node = Join(w, i + 1, w.size() - numbers);
    } else if (a.verb == "key" || a.verb == "keydown" || a.verb == "keyup") {
      if (argc != 1) return fail("'" + a.verb + "' wants one key name");
      a.key = KeyFromName(w[i + 1]);
      if (a.key == Key::None) return fail("unknown key '" + w[i + 1] + "'");
    } else if (a.verb == "screenshot") {
      if (argc == 0) return fail("'screenshot' wants a file name");
      a.path = Join(w, i + 1, w.size());
    } else if (a.verb == "quit") {
      double status = 0;
      if (argc > 1 || (argc == 1 && !Number(w[i + 1], status))) return fail("'quit' takes at most an exit status");
      a.status = static_cast<int>(status);
    } else {
      return fail("unknown action '" + a.verb + "'");
    }
    actions_.push_back(std::move(a));
  }
  return true;
}

bool ScriptPlayer::NodeCenter(const Action& a, Vec2& out) {
  Node* n = Node::Find(a.node);
  if (!n || n->isDestroyed()) {
    Log::Error("Script line " + std::to_string(a.line) + ": there is no node named '" + a.node + "'");
    failed_ = true;
    if (Engine* e = Engine::Instance()) e->Quit(2);
    return false;
  }
  if (const Collider* c = n->GetComponent<Collider>()) {
    out = c->WorldCenter();
  } else if (const Widget* w = n->GetComponent<Widget>()) {
    out = w->WorldCenter();
  } else {
    out = n->WorldPosition();
  }
  return true;
}

bool ScriptPlayer::Run(const Action& a, double now) {
  Vec2 c;
  if (a.verb == "tap") {
    if (!NodeCenter(a, c)) return false;
    Input::InjectPointerMove(c);
    Input::InjectPointerDown(c);
    ongoing_.push_back({Ongoing::Kind::Release, c, {}, now, 0, Key::None, true});
  } else if (a.verb == "press") {
    if (!NodeCenter(a, c)) return false;
    Input::InjectPointerMove(c);
    Input::InjectPointerDown(c);
  } else if (a.verb == "release") {
    if (!NodeCenter(a, c)) return false;
    Input::InjectPointerUp(c);
  } else if (a.verb == "drag") {
    if (!NodeCenter(a, c)) return false;
    Input::InjectPointerMove(c);
    Input::InjectPointerDown(c);
    ongoing_.push_back({Ongoing::Kind::Drag, c, a.delta, now, a.seconds, Key::None, false});
  } else if (a.verb == "key") {
    Input::InjectKeyDown(a.key);
    ongoing_.push_back({Ongoing::Kind::KeyUp, {}, {}, now, 0, a.key, true});
  } else if (a.verb == "keydown") {
    Input::InjectKeyDown(a.key);
  } else if (a.verb == "keyup") {
    Input::InjectKeyUp(a.key);
  } else if (a.verb == "screenshot") {
    if (screenshot) {
      screenshot(a.path);
    } else {
      Log::Warning("Script line " + std::to_string(a.line) + ": no screen to take a screenshot of");
    }
  } else if (a.verb == "quit") {
    if (Engine* e = Engine::Instance()) e->Quit(a.status);
  }
  return true;
}

void ScriptPlayer::Step(double now) {
  if (failed_) return;
  // Work begun in earlier frames goes first: releases and key ups of taps, drag movement.
  std::vector<Ongoing> still;
  for (Ongoing& o : ongoing_) {
    switch (o.kind) {
      case Ongoing::Kind::Release:
        Input::InjectPointerUp(o.start + o.delta);
        break;
      case Ongoing::Kind::KeyUp:
        Input::InjectKeyUp(o.key);
        break;
      case Ongoing::Kind::Drag: {
        if (o.reachedEnd) {
          Input::InjectPointerUp(o.start + o.delta);
          break;
        }
        const double t = o.seconds > 0 ? (now - o.startTime) / o.seconds : 1.0;
        const float f = static_cast<float>(t >= 1 ? 1.0 : t);
        Input::InjectPointerMove(o.start + o.delta * f);
        if (t >= 1) o.reachedEnd = true;
        still.push_back(o);
        break;
      }
    }
  }
  ongoing_.swap(still);
  while (next_ < actions_.size() && actions_[next_].time <= now + 1e-9) {
    if (!Run(actions_[next_++], now)) return;
  }
}

}  // namespace engine
