// Outside judge for DWG files: reads one file with @mlightcad/libredwg-web
// (a black box installed by scripts/deps.sh) and prints what it found.
//
//   node dwg_judge.mjs FILE            the whole converted drawing as JSON
//   node dwg_judge.mjs --summary FILE  one fact per line, for tests:
//     status ok | status flags BITS | status error CODE
//       (BITS: the reader's non-critical error bits, below 128)
//     version ACADVER
//     table NAME ENTRY            every entry of every table, in file order
//     block NAME COUNT            every block record and its entity count
//     count TYPE N                model/paper-space entities per type
//     object TYPE N               objects per type
//     dictionary HANDLE OWNER NAME=HANDLE ...
//                                 every DICTIONARY with its entries (the
//                                 judge gives a release-13 entry name as
//                                 pairs of characters packed into one:
//                                 unpacked here)
//     header NAME VALUE           scalar header variables
//     class DXFNAME               every class, in file order
//   node dwg_judge.mjs --summary FILE FILE...
//     the same for each file, each opened by a line "file PATH" and closed
//     by a line "exit N" (its exit status); the judge is loaded once.
//
//   node dwg_judge.mjs --entities FILE... one line per entity (the entities
//     of each block record, then those of no block), after the status line:
//     entity HANDLE TYPE block=BLOCK KEY=VALUE ...   (nested values as
//     a.b=..., list items as a.0=...; texts with spaces as they stand,
//     since a value ends at the next " KEY=")
//   node dwg_judge.mjs --header NAME,NAME... FILE...  after the status
//     line, each named header variable as the reader holds it:
//     header NAME VALUE   (a point as its coordinates, a reference as #HEX,
//     a colour as its number; "header NAME ?" when the judge gives no value of
//     it, "header NAME !" when it knows no variable of the name)
//   node dwg_judge.mjs --records FILE...  after the status line, one line
//     per entry of every table the reader converts (LTYPE, LAYER, STYLE,
//     VPORT, APPID, DIMSTYLE, BLOCK_RECORD without its entities):
//     record TABLE NAME KEY=VALUE ...   (the reader's own names of the
//     fields; nested values as a.b=..., list items as a.0=...)
//   node dwg_judge.mjs --types FILE...  after the status line, the objects
//     the reader read per type, without the conversion (fast on large
//     files): type NAME N    (NAME as LINE, BLOCK_HEADER, INSERT ...)
//   Behind the status line of --summary, --entities, --header, --types and
//   --records:
//     handles SEED TOP    (the file's HANDSEED and the highest handle of
//     any object read, in hexadecimal; ? for a seed it gives no value of)
//
// Exit status: 0 read, 3 the judge could not read the file, 4 judge missing
// (with several files: the largest status of any file).
import { readFileSync, existsSync } from 'fs';
import path from 'path';

const here = path.dirname(new URL(import.meta.url).pathname);
const pkg = path.join(here, 'node_modules/@mlightcad/libredwg-web');
if (!existsSync(pkg)) {
  console.log('status missing');
  process.exit(4);
}
const { Dwg_File_Type, Dwg_Object_Type_Inverted, LibreDwg } = await import(path.join(pkg, 'dist/libredwg-web.js'));

const args = process.argv.slice(2);
const summary = args[0] === '--summary';
const entities = args[0] === '--entities';
const header = args[0] === '--header';
const types = args[0] === '--types';
const records = args[0] === '--records';
const names = header ? (args[1] || '').split(',').filter((n) => n) : [];
const files = summary || entities || types || records ? args.slice(1) : header ? args.slice(2) : [args[0]];
const libredwg = await LibreDwg.create(pkg + '/wasm/');
// Everything printed goes out in one write before the exit: a piped stdout
// is written asynchronously, and exiting at once would cut a long output
// at the pipe's buffer.
const lines = [];
const emit = (text) => lines.push(text);

const hex = (v) => BigInt(v).toString(16).toUpperCase();

// The handle of a reference the reader holds, null without one.
function referenced(ref) {
  if (!ref) return null;
  try { return libredwg.dwg_ref_get_handle_absolute_ref(ref); } catch (e) { return null; }
}

// "handles SEED TOP": the file's handle seed and its highest object handle.
function handles(dwg) {
  let top = 0n;
  const n = libredwg.dwg_get_num_objects(dwg);
  for (let i = 0; i < n; i++) {
    const obj = libredwg.dwg_get_object(dwg, i);
    const h = obj ? libredwg.dwg_obj_get_handle_value(obj) : null;
    if (h != null && BigInt(h) > top) top = BigInt(h);
  }
  const seed = referenced(libredwg.dwg_dynapi_header_value(dwg, 'HANDSEED').data);
  return `handles ${seed == null ? '?' : hex(seed)} ${hex(top)}`;
}

// One header variable as text (see --header above).
function headerValue(dwg, name) {
  let v;
  try { v = libredwg.dwg_dynapi_header_value(dwg, name); } catch (e) { return '!'; }
  if (!v || !v.success) return '!';
  const d = v.data;
  if (d === undefined || d === null) return '?';
  if (typeof d === 'object') {
    if ('x' in d) return [d.x, d.y, d.z].filter((c) => c !== undefined).join(' ');
    if ('days' in d) return `${d.days} ${d.ms}`;
    if ('index' in d) return String(d.index);
    return JSON.stringify(d, (k, x) => (typeof x === 'bigint' ? x.toString() : x));
  }
  // A reference is the address of the reader's record of it.
  if (typeof d === 'number' && /^(CLAYER|TEXTSTYLE|CELTYPE|DIMSTYLE|DIMTXSTY|CMLSTYLE|UCSNAME|PUCSNAME|HANDSEED)$/.test(name)) {
    const h = referenced(d);
    return h == null ? '?' : '#' + hex(h);
  }
  return String(d);
}

// Reads one file and prints what was asked; the exit status of the file.
function judge(file) {
  // The reader reports its status word (libredwg's error bits; 128 and above
  // are critical) only as a printed line: catch it.
  let flags = 0;
  const saved = { log: console.log, warn: console.warn, error: console.error };
  const catcher = (orig) => (...a) => {
    const m = /error code:\s*(\d+)/.exec(a.join(' '));
    if (m) flags = Number(m[1]); else orig(...a);
  };
  for (const k of Object.keys(saved)) console[k] = catcher(saved[k]);
  const restore = () => Object.assign(console, saved);
  let dwg;
  try {
    dwg = libredwg.dwg_read_data(readFileSync(file), Dwg_File_Type.DWG);
  } catch (e) {
    restore();
    emit('status error ' + String(e).replace(/\s+/g, ' '));
    return 3;
  }
  restore();
  if (dwg == null || flags >= 128) {
    emit('status error ' + (dwg == null ? 'unreadable' : flags));
    return 3;
  }
  const status = flags ? `status flags ${flags}` : 'status ok';
  if (header) {
    const out = [status, handles(dwg)];
    for (const n of names) out.push(`header ${n} ${headerValue(dwg, n)}`);
    emit(out.join('\n'));
    libredwg.dwg_free(dwg);
    return 0;
  }
  if (types) {
    const counts = {};
    const n = libredwg.dwg_get_num_objects(dwg);
    for (let i = 0; i < n; i++) {
      const obj = libredwg.dwg_get_object(dwg, i);
      if (!obj) continue;
      const t = libredwg.dwg_object_get_fixedtype(obj);
      const name = String(Dwg_Object_Type_Inverted[t] ?? t).replace(/^DWG_TYPE_/, '');
      counts[name] = (counts[name] || 0) + 1;
    }
    emit([status, handles(dwg)].concat(Object.entries(counts).map(([t, k]) => `type ${t} ${k}`)).join('\n'));
    libredwg.dwg_free(dwg);
    return 0;
  }
  const db = libredwg.convert(dwg);
  const flat = (v, key, out) => {
    if (v === null || typeof v !== 'object') out.push(`${key}=${v}`);
    else if (Array.isArray(v)) v.forEach((x, i) => flat(x, `${key}.${i}`, out));
    else for (const [k, x] of Object.entries(v)) flat(x, key ? `${key}.${k}` : k, out);
  };
  if (records) {
    const out = [status, handles(dwg)];
    for (const [table, t] of Object.entries(db.tables || {}))
      for (const e of t.entries || []) {
        const values = [];
        const rest = Object.assign({}, e);
        delete rest.name;
        delete rest.entities;
        flat(rest, '', values);
        out.push(`record ${table} ${e.name} ${values.join(' ')}`);
      }
    emit(out.join('\n'));
    libredwg.dwg_free(dwg);
    return 0;
  }
  if (entities) {
    const out = [status, handles(dwg)];
    const seen = new Set();
    const entity = (e, block) => {
      if (seen.has(e.handle)) return;
      seen.add(e.handle);
      const values = [];
      const rest = Object.assign({}, e);
      delete rest.type;
      delete rest.handle;
      flat(rest, '', values);
      out.push(`entity ${e.handle} ${e.type} block=${block} ${values.join(' ')}`);
    };
    for (const b of (db.tables?.BLOCK_RECORD?.entries) || [])
      for (const e of b.entities || []) entity(e, b.name);
    for (const e of db.entities || []) entity(e, '?');
    emit(out.join('\n'));
    libredwg.dwg_free(dwg);
    return 0;
  }
  if (!summary) {
    emit(JSON.stringify(db, null, 1));
    libredwg.dwg_free(dwg);
    return 0;
  }
  const out = [status, handles(dwg)];
  const hdr = db.header || {};
  let ver = '';
  try { ver = libredwg.dwg_get_version_type(dwg); } catch (e) { ver = ''; }
  out.push('version ' + (typeof ver === 'object' && ver ? (ver.hdr ?? JSON.stringify(ver)) : ver));
  for (const [name, t] of Object.entries(db.tables || {}))
    for (const e of t.entries || []) out.push(`table ${name} ${e.name}`);
  for (const b of (db.tables?.BLOCK_RECORD?.entries) || [])
    out.push(`block ${b.name} ${(b.entities || []).length}`);
  const counts = {};
  for (const e of db.entities || []) counts[e.type] = (counts[e.type] || 0) + 1;
  for (const [t, n] of Object.entries(counts)) out.push(`count ${t} ${n}`);
  for (const [t, list] of Object.entries(db.objects || {}))
    if (Array.isArray(list) && list.length) out.push(`object ${t} ${list.length}`);
  const unpack = (name) => [...name].map((ch) => {
    const c = ch.codePointAt(0);
    return c < 256 ? ch : String.fromCharCode(c & 255) + String.fromCharCode(c >> 8);
  }).join('').replace(/\0/g, '');
  for (const d of db.objects?.DICTIONARY || [])
    out.push(`dictionary ${d.handle} ${d.ownerHandle}` +
             Object.entries(d.entries || {}).map(([k, v]) => ` ${unpack(k)}=${v}`).join(''));
  for (const c of db.classes || []) out.push(`class ${c.dxfName}`);
  for (const [k, v] of Object.entries(hdr))
    if (v === null || typeof v !== 'object') out.push(`header ${k} ${v}`);
    else if ('x' in v && 'y' in v) out.push(`header ${k} ${v.x} ${v.y}${'z' in v ? ' ' + v.z : ''}`);
  emit(out.join('\n'));
  libredwg.dwg_free(dwg);
  return 0;
}

let worst = 0;
for (const file of files) {
  if (files.length > 1) emit('file ' + file);
  const status = judge(file);
  if (files.length > 1) emit('exit ' + status);
  worst = Math.max(worst, status);
}
process.stdout.write(lines.join('\n') + '\n', () => process.exit(worst));
