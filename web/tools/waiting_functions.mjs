// Lists the functions of the browser program that can be on the stack while
// the game waits (for a key, a tick, the table's lock): only these are
// rewritten to unwind and rewind (ASYNCIFY_ONLY), which keeps the program
// small. The list is worked out from the program itself at every build, so
// a new wait or a new path to one can never be left out of it:
//   node waiting_functions.mjs list WASM_DIS PROBE.wasm PROBE.js LIST.txt
// PROBE is the program linked exactly as the real one, with its function
// names and nothing rewritten (ASYNCIFY_REMOVE=*).
// - A wait is an import whose function in the glue (PROBE.js) suspends
//   (Asyncify.handleSleep / handleAsync): the page's EM_ASYNC_JS calls, and
//   whatever the C library has that can suspend.
// - A function that calls a waiting function, directly, through the
//   exceptions' invoke_* (the target is the invoke's first argument) or
//   through a function pointer, can wait. A target is followed where it is
//   known (a constant, or a parameter every caller passes a constant for);
//   an unknown target may be any function of the table of that signature,
//   except in the few library functions below whose pointers are the
//   library's own.
// Then the real program, linked with its names, is checked against the list
// and written to the folder without them:
//   node waiting_functions.mjs check WASM_DIS PROBE.wasm LIST.txt PROGRAM.wasm OUT.wasm
// - every function of the list was rewritten (it reads the state of the
//   unwinding), so no name was missed for the way it is written;
// - the program has no function the probe had not, so the list was made
//   from the same program.
// Anything the tool cannot read stops the build rather than guess.
import { readFileSync, writeFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const acorn = require('acorn');

function fail(message) {
  console.error(`waiting_functions.mjs: ${message}`);
  process.exit(1);
}

// The C and C++ libraries' own calls through pointers: the new handler
// (none is set), the terminate handler, the FILE's write/seek/close, printf's
// number formatter, the handlers run at exit (the destructors of globals)
// and the type information's virtual calls while an exception is matched.
// None of them reaches the game's code.
const LIBRARY_POINTERS = new Set([
  'operator new(unsigned long)',
  'std::__2::__libcpp_allocate(unsigned long, unsigned long)',
  'std::terminate()',
  '__fwritex',
  'snprintf',
  'printf_core',
  'pop_arg',
  'close_file',
  '__funcs_on_exit',
  '__cxa_can_catch',
  '__dynamic_cast',
  '__cxxabiv1::__class_type_info::can_catch(__cxxabiv1::__shim_type_info const*, void*&) const',
  '__cxxabiv1::__si_class_type_info::has_unambiguous_public_base(__cxxabiv1::__dynamic_cast_info*, void*, int) const',
  '__cxxabiv1::__si_class_type_info::search_above_dst(__cxxabiv1::__dynamic_cast_info*, void const*, void const*, int, bool) const',
  '__cxxabiv1::__si_class_type_info::search_below_dst(__cxxabiv1::__dynamic_cast_info*, void const*, int, bool) const',
]);

// --- The glue: which imports suspend.
function waitingImportFields(js) {
  const program = acorn.parse(js, { ecmaVersion: 'latest', sourceType: 'script' });
  const functions = new Map();
  let imports = null;
  for (const node of program.body) {
    if (node.type === 'FunctionDeclaration') functions.set(node.id.name, node);
    if (node.type === 'VariableDeclaration') {
      for (const declaration of node.declarations) {
        if (declaration.id.name === 'asmLibraryArg' && declaration.init?.type === 'ObjectExpression') {
          imports = declaration.init;
        }
      }
    }
  }
  if (!imports) fail(`the glue has no import object (asmLibraryArg)`);
  const suspends = (node) => {
    if (!node || typeof node !== 'object') return false;
    if (Array.isArray(node)) return node.some(suspends);
    if (node.type === 'MemberExpression' && !node.computed && node.object.type === 'Identifier' &&
        node.object.name === 'Asyncify' && /^handle(Sleep|Async)$/.test(node.property.name)) {
      return true;
    }
    return Object.entries(node).some(([key, value]) => key !== 'type' && suspends(value));
  };
  const fields = new Set();
  for (const property of imports.properties) {
    const field = property.key.type === 'Literal' ? String(property.key.value) : property.key.name;
    const fn = property.value.type === 'Identifier' ? functions.get(property.value.name) : undefined;
    if (!fn) fail(`the import ${field} is not a function of the glue: cannot tell whether it waits`);
    if (suspends(fn.body)) fields.add(field);
    else if (property.value.name.startsWith('__asyncjs__')) fail(`${property.value.name} (EM_ASYNC_JS) is not seen to wait`);
  }
  if (fields.size === 0) fail(`no import of the glue waits: is this a program built with ASYNCIFY?`);
  return fields;
}

// --- The program's text, as nested lists.
function parseText(text) {
  const root = [];
  const stack = [root];
  const token = /\s*(?:(\()|(\))|("(?:[^"\\]|\\.)*")|(;;[^\n]*)|([^\s()";]+))/gy;
  let match;
  let at = 0;
  while ((match = token.exec(text))) {
    at = token.lastIndex;
    if (match[1]) {
      const list = [];
      stack.at(-1).push(list);
      stack.push(list);
    } else if (match[2]) {
      stack.pop();
      if (stack.length === 0) fail('unbalanced text from wasm-dis');
    } else if (match[3] || match[5]) {
      stack.at(-1).push(match[3] ?? match[5]);
    }
  }
  if (stack.length !== 1 || at < text.trimEnd().length) fail(`text from wasm-dis not understood at ${JSON.stringify(text.slice(at, at + 80))}`);
  if (root.length !== 1 || root[0][0] !== 'module') fail('wasm-dis gave no module');
  return root[0];
}

const unescapeName = (name) => name.slice(1).replace(/\\([0-9a-fA-F]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
const isList = Array.isArray;

function signatureOf(items) {
  const params = [];
  const names = [];
  let result = '';
  for (const item of items) {
    if (!isList(item)) continue;
    if (item[0] === 'param') {
      if (item.length === 3 && item[1].startsWith('$')) {
        names.push(item[1]);
        params.push(item[2]);
      } else {
        for (const type of item.slice(1)) {
          names.push(null);
          params.push(type);
        }
      }
    } else if (item[0] === 'result') {
      result = item.slice(1).join(' ');
    }
  }
  return { signature: `${params.join(' ')}->${result}`, paramNames: names };
}

const INVOKE = /^(?:legalimport\$)?invoke_([vijfd])([ijfd]*)$/;
const WASM_TYPES = { v: '', i: 'i32', j: 'i64', f: 'f32', d: 'f64' };
function invokeSignature(name) {
  const match = INVOKE.exec(name);
  return match && `${[...match[2]].map((c) => WASM_TYPES[c]).join(' ')}->${WASM_TYPES[match[1]]}`;
}

function readModule(module) {
  const types = new Map();
  const functions = new Map();
  const importFields = new Map();
  const exported = new Set();
  const table = [];
  for (const item of module.slice(1)) {
    if (!isList(item)) continue;
    switch (item[0]) {
      case 'type':
        if (!isList(item[2]) || item[2][0] !== 'func') fail(`a type of another kind: ${item[1]}`);
        types.set(item[1], signatureOf(item[2].slice(1)).signature);
        break;
      case 'import': {
        const described = item[3];
        if (described[0] === 'func') {
          importFields.set(described[1], item[2].slice(1, -1));
          functions.set(described[1], { ...signatureOf(described.slice(2)), body: [], imported: true });
        }
        break;
      }
      case 'func': {
        const { signature, paramNames } = signatureOf(item.slice(2));
        const type = item.find((part) => isList(part) && part[0] === 'type');
        if (type && types.get(type[1]) !== signature) fail(`${item[1]} is not of its own type`);
        functions.set(item[1], { signature, paramNames, body: item.slice(2) });
        break;
      }
      case 'export':
        if (isList(item[2]) && item[2][0] === 'func') exported.add(item[2][1]);
        break;
      case 'elem': {
        const offset = item.find((part) => isList(part) && part[0] === 'i32.const');
        if (!offset) fail('an element segment without a constant offset');
        const names = item.filter((part) => !isList(part) && part.startsWith('$'));
        if (item.findIndex((part) => !isList(part) && part.startsWith('$')) < item.indexOf(offset)) names.shift();
        names.forEach((name, k) => { table[Number(offset[1]) + k] = name; });
        break;
      }
      default:
        break;
    }
  }
  return { types, functions, importFields, exported, table };
}

// Every call of a function body: { kind: 'call', callee, args } or
// { kind: 'indirect', signature, target }.
function callsOf(body, types, into = []) {
  for (const node of body) {
    if (!isList(node)) continue;
    const head = node[0];
    if (head === 'call' || head === 'return_call') {
      into.push({ kind: 'call', callee: node[1], args: node.slice(2).filter(isList) });
    } else if (head === 'call_indirect' || head === 'return_call_indirect') {
      const type = node.find((part) => isList(part) && part[0] === 'type');
      if (!type || !types.has(type[1])) fail(`a call through a pointer of unknown type`);
      const operands = node.slice(1).filter((part) => isList(part) && part[0] !== 'type');
      into.push({ kind: 'indirect', signature: types.get(type[1]), target: operands.at(-1) });
    } else if (head === 'call_ref' || head === 'ref.func' || head === 'table.get' || head === 'table.set') {
      fail(`${head} is not followed`);
    }
    callsOf(node, types, into);
  }
  return into;
}

function writtenLocals(body, into = new Set()) {
  for (const node of body) {
    if (!isList(node)) continue;
    if (node[0] === 'local.set' || node[0] === 'local.tee') into.add(node[1]);
    writtenLocals(node, into);
  }
  return into;
}

function disassemble(wasmDis, wasmPath) {
  const disassembled = spawnSync(wasmDis, [wasmPath], { maxBuffer: 1 << 30, encoding: 'utf8' });
  if (disassembled.status !== 0) fail(`${wasmDis} ${wasmPath} failed: ${disassembled.stderr}`);
  return readModule(parseText(disassembled.stdout));
}

// The names of the functions that can wait, as the names section has them.
function functionsThatCanWait({ types, functions, importFields, exported, table }, waitingFields) {
  const inTable = new Set(table.filter(Boolean));
  const tableBySignature = new Map();
  for (const name of inTable) {
    const { signature } = functions.get(name) ?? fail(`the table holds an unknown function ${name}`);
    if (!tableBySignature.has(signature)) tableBySignature.set(signature, new Set());
    tableBySignature.get(signature).add(name);
  }

  for (const fn of functions.values()) {
    fn.calls = fn.imported ? [] : callsOf(fn.body, types);
    fn.written = fn.imported ? new Set() : writtenLocals(fn.body);
  }
  const callSitesOf = new Map();
  for (const [name, fn] of functions) {
    for (const call of fn.calls) {
      if (call.kind !== 'call') continue;
      if (!functions.has(call.callee)) fail(`${name} calls an unknown ${call.callee}`);
      if (!callSitesOf.has(call.callee)) callSitesOf.set(call.callee, []);
      callSitesOf.get(call.callee).push({ caller: name, args: call.args });
    }
  }

  // The functions a pointer can be: a set of names, or null when unknown.
  const resolving = new Map();
  function targetsOf(fnName, expression) {
    if (expression[0] === 'i32.const') {
      const name = table[Number(expression[1])];
      if (!name) fail(`${fnName} calls the empty table slot ${expression[1]}`);
      return new Set([name]);
    }
    if (expression[0] === 'local.get') {
      const fn = functions.get(fnName);
      const index = fn.paramNames.indexOf(expression[1]);
      if (index < 0 || fn.written.has(expression[1]) || exported.has(fnName) || inTable.has(fnName)) return null;
      const key = `${fnName} ${index}`;
      if (resolving.has(key)) return resolving.get(key);
      resolving.set(key, null);  // a cycle is unknown
      let targets = new Set();
      for (const site of callSitesOf.get(fnName) ?? []) {
        const passed = site.args[index] && targetsOf(site.caller, site.args[index]);
        if (!passed) {
          targets = null;
          break;
        }
        passed.forEach((name) => targets.add(name));
      }
      resolving.set(key, targets);
      return targets;
    }
    return null;
  }

  const callees = new Map();
  for (const [name, fn] of functions) {
    const reached = new Set();
    for (const call of fn.calls) {
      let signature = null;
      let target = null;
      if (call.kind === 'call') {
        reached.add(call.callee);
        signature = invokeSignature(unescapeName(call.callee));
        if (signature === null || !functions.get(call.callee).imported) continue;
        target = call.args[0];
        if (!target) fail(`${name} calls ${call.callee} without a target`);
      } else {
        signature = call.signature;
        target = call.target;
      }
      const targets = targetsOf(name, target);
      if (targets) {
        targets.forEach((t) => reached.add(t));
      } else if (!LIBRARY_POINTERS.has(unescapeName(name))) {
        (tableBySignature.get(signature) ?? []).forEach((t) => reached.add(t));
      }
    }
    callees.set(name, reached);
  }

  const waiting = new Set();
  for (const [name, field] of importFields) if (waitingFields.has(field)) waiting.add(name);
  if (waiting.size !== waitingFields.size) fail('a waiting import of the glue is not imported by the program');
  const callers = new Map();
  for (const [name, reached] of callees) {
    for (const callee of reached) {
      if (!callers.has(callee)) callers.set(callee, new Set());
      callers.get(callee).add(name);
    }
  }
  const canWait = new Set(waiting);
  const queue = [...waiting];
  while (queue.length > 0) {
    for (const caller of callers.get(queue.pop()) ?? []) {
      if (!canWait.has(caller)) {
        canWait.add(caller);
        queue.push(caller);
      }
    }
  }
  const list = [...canWait].filter((name) => !functions.get(name).imported).map(unescapeName).sort();
  if (!list.includes('main')) fail('main cannot wait: the waits were not found');
  return list;
}

// The wasm without its names section, byte for byte otherwise.
function withoutNames(bytes) {
  const leb = (at) => {
    let value = 0;
    let shift = 0;
    let byte;
    do {
      byte = bytes[at++];
      value += (byte & 0x7f) * 2 ** shift;
      shift += 7;
    } while (byte & 0x80);
    return [value, at];
  };
  const kept = [bytes.subarray(0, 8)];
  let found = false;
  for (let at = 8; at < bytes.length;) {
    const [size, content] = leb(at + 1);
    const end = content + size;
    let named = false;
    if (bytes[at] === 0) {
      const [length, name] = leb(content);
      named = Buffer.from(bytes.subarray(name, name + length)).toString() === 'name';
    }
    if (named) found = true;
    else kept.push(bytes.subarray(at, end));
    at = end;
  }
  if (!found) fail('the program has no names section to check it by');
  return Buffer.concat(kept);
}

function check(wasmDis, probePath, listPath, programPath, outPath) {
  const listed = readFileSync(listPath, 'utf8').split('\n').filter(Boolean);
  const probe = new Set([...disassemble(wasmDis, probePath).functions.keys()].map(unescapeName));
  const { functions } = disassemble(wasmDis, programPath);
  const named = new Map([...functions].map(([name, fn]) => [unescapeName(name), fn]));
  const newcomers = [...named.keys()].filter((name) => !probe.has(name));
  if (newcomers.length > 0) fail(`the program has functions the probe has not: ${newcomers.slice(0, 5).join('; ')}`);
  // The state of the unwinding is the global the rewriting's own
  // asyncify_start_unwind sets to 1.
  const start = named.get('asyncify_start_unwind');
  const setsOne = (node) => isList(node) && ((node[0] === 'global.set' && isList(node[2]) &&
    node[2][0] === 'i32.const' && node[2][1] === '1') ? node[1] : node.map(setsOne).find(Boolean));
  const state = start && setsOne(start.body);
  if (!state) fail('no state of the unwinding found in the program');
  const reads = (node) => isList(node) && ((node[0] === 'global.get' && node[1] === state) || node.some(reads));
  const missed = listed.filter((name) => !named.get(name) || !reads(named.get(name).body));
  if (missed.length > 0) fail(`functions that can wait were not rewritten: ${missed.slice(0, 5).join('; ')}`);
  writeFileSync(outPath, withoutNames(readFileSync(programPath)));
}

const [mode, ...args] = process.argv.slice(2);
if (mode === 'list' && args.length === 4) {
  const [wasmDis, probePath, probeGlue, listPath] = args;
  const list = functionsThatCanWait(disassemble(wasmDis, probePath), waitingImportFields(readFileSync(probeGlue, 'utf8')));
  writeFileSync(listPath, `${list.join('\n')}\n`);
} else if (mode === 'check' && args.length === 5) {
  check(...args);
} else {
  fail('usage: node waiting_functions.mjs list WASM_DIS PROBE.wasm PROBE.js LIST.txt\n' +
    '       node waiting_functions.mjs check WASM_DIS PROBE.wasm LIST.txt PROGRAM.wasm OUT.wasm');
}
