// Runs the program's numbered map commands on the map and answers each one; reports what happens
// on the map back to the program. Every decision is the program's, this file only translates.
import * as maplibregl from './maplibre-gl.mjs';

maplibregl.setWorkerUrl(new URL('maplibre-gl-worker.mjs', document.baseURI).href);

let bridge = null;
let map = null;
// Errors the map reports while a command's call runs; they end that command.
let captured = null;
let queue = Promise.resolve();

const errorText = (error) => String((error && error.message) || error || 'unknown error');

// Everything the map loads from the web goes through the program, which fetches it: the page
// itself reaches no server, so no server has to allow the page's origin. Web addresses are
// rewritten to this scheme, whose loader asks the program.
const fetchScheme = 'lumtra-fetch';
const fetchPrefix = `${fetchScheme}://`;
const fetches = new Map();
let lastFetchId = 0;

function throughProgram(url) {
  return /^https?:\/\//i.test(url) ? { url: fetchPrefix + url } : undefined;
}

// A plain loop: ten times as fast as Uint8Array.from with a mapping function on big bodies.
function base64Bytes(base64) {
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) {
    bytes[i] = text.charCodeAt(i);
  }
  return bytes;
}

maplibregl.addProtocol(fetchScheme, (params, abortController) => new Promise((resolve, reject) => {
  const id = ++lastFetchId;
  const url = params.url.slice(fetchPrefix.length);
  fetches.set(id, { type: params.type, url, resolve, reject });
  abortController.signal.addEventListener('abort', () => {
    if (fetches.delete(id)) {
      bridge.cancelFetch(id);
      const error = new Error('aborted');
      error.name = 'AbortError';
      reject(error);
    }
  });
  bridge.fetch(id, url);
}));

// The program's answer to one fetch, read as the map asked for it.
function fetched(answer) {
  const waiting = fetches.get(answer.id);
  if (!waiting) {
    return;
  }
  fetches.delete(answer.id);
  if (answer.error !== undefined) {
    waiting.reject(new maplibregl.AJAXError(answer.status, answer.error, waiting.url, new Blob()));
    return;
  }
  try {
    const bytes = base64Bytes(answer.body);
    let data = bytes.buffer;
    if (waiting.type === 'json' || waiting.type === 'string') {
      const text = new TextDecoder().decode(bytes);
      data = waiting.type === 'json' ? JSON.parse(text) : text;
    }
    waiting.resolve({ data, cacheControl: answer.cacheControl || null, expires: answer.expires || null });
  } catch (error) {
    waiting.reject(error);
  }
}

// Runs one map call; an error the map reports during it fails the call like a thrown one.
function mapCall(action) {
  captured = [];
  let errors;
  try {
    action();
  } finally {
    errors = captured;
    captured = null;
  }
  if (errors.length > 0) {
    throw new Error(errors[0]);
  }
}

// A GeoJSON source is read in the map's worker: it ends with its first data or its error.
function sourceRead(id) {
  return new Promise((resolve, reject) => {
    const finish = () => {
      map.off('sourcedata', onData);
      map.off('error', onError);
    };
    const onData = (event) => {
      if (event.sourceId === id && event.sourceDataType === 'metadata') {
        finish();
        resolve();
      }
    };
    const onError = (event) => {
      if (event.sourceId === id) {
        finish();
        reject(event.error);
      }
    };
    map.on('sourcedata', onData);
    map.on('error', onError);
  });
}

async function decodePng(base64) {
  return createImageBitmap(new Blob([base64Bytes(base64)], { type: 'image/png' }));
}

function create(args) {
  map = new maplibregl.Map({ ...args.options, container: 'map', transformRequest: throughProgram });
  map.on('error', (event) => {
    if (captured) {
      captured.push(errorText(event.error));
    } else {
      bridge.reportError(errorText(event.error), event.sourceId || '');
    }
  });
  map.on('style.load', () => bridge.reportStyleLoaded());
  map.on('moveend', () => {
    const center = map.getCenter();
    bridge.reportCamera(center.lat, center.lng, map.getZoom(), map.getPitch(), map.getBearing());
  });
  map.on('click', (event) => {
    if (!map.getLayer(args.symbolLayer)) {
      return;
    }
    const tapped = map.queryRenderedFeatures(event.point, { layers: [args.symbolLayer] });
    if (tapped.length > 0) {
      bridge.reportSymbolTap(tapped[0].properties.handle);
    }
  });
  // Down on the map; up or cancelled anywhere, since a drag may end outside the map.
  map.getCanvasContainer().addEventListener('pointerdown', () => bridge.reportPointer(true));
  window.addEventListener('pointerup', () => bridge.reportPointer(false));
  window.addEventListener('pointercancel', () => bridge.reportPointer(false));
  if (args.compass) {
    map.addControl(new maplibregl.NavigationControl({ showZoom: false, showCompass: true }), args.compass);
  }
  const attribution = new maplibregl.AttributionControl({ compact: true });
  map.addControl(attribution, args.attribution.corner);
  map.getContainer().querySelector('.maplibregl-ctrl-attrib').style.margin = args.attribution.margin;
}

const operations = {
  create,
  setLayoutProperty: (args) => mapCall(() => map.setLayoutProperty(args.layer, args.name, args.value)),
  removeLayer: (args) => mapCall(() => map.removeLayer(args.id)),
  removeSource: (args) => mapCall(() => map.removeSource(args.id)),
  addSource: (args) => {
    mapCall(() => map.addSource(args.id, args.source));
    return sourceRead(args.id);
  },
  setSourceData: (args) => {
    const source = map.getSource(args.id);
    if (!source) {
      throw new Error(`There is no source with this ID=${args.id}`);
    }
    mapCall(() => source.setData(args.data));
    return sourceRead(args.id);
  },
  addLayer: (args) => mapCall(() => map.addLayer(args.layer, args.before)),
  addImage: async (args) => {
    const image = await decodePng(args.png);
    mapCall(() => map.addImage(args.name, image));
  },
  removeImage: (args) => mapCall(() => map.removeImage(args.name)),
  easeTo: (args) => mapCall(() => map.easeTo(args)),
  fitBounds: (args) => mapCall(() => map.fitBounds(args.bounds, args.options)),
};

async function run(command) {
  try {
    const operation = operations[command.op];
    if (!operation) {
      throw new Error(`unknown command ${command.op}`);
    }
    if (!map && command.op !== 'create') {
      throw new Error('no map');
    }
    await operation(command.args);
    bridge.answer(command.id, '');
  } catch (error) {
    bridge.answer(command.id, errorText(error));
  }
}

new QWebChannel(qt.webChannelTransport, (channel) => {
  bridge = channel.objects.mapBridge;
  bridge.resourceFetched.connect(fetched);
  // One command after the other, in the order they were sent.
  bridge.command.connect((command) => {
    queue = queue.then(() => run(command));
  });
  bridge.pageReady();
});
