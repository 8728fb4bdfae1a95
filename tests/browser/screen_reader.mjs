// What a screen reader finds on a game page, from Chromium's accessibility
// tree (Accessibility.getFullAXTree) and nothing else: the screen as text,
// what the live region says, what is read on demand, and the focused
// element with its name and description.

function texts(byId, id) {
  const node = byId.get(id);
  if (!node) return [];
  if (node.role?.value === 'StaticText') return [node.name?.value ?? ''];
  return (node.childIds ?? []).flatMap((child) => texts(byId, child));
}

// The lines under the node of `role` named `name` (one a child that holds
// text), or null when there is no such node.
function linesOf(nodes, byId, role, name) {
  const node = nodes.find((candidate) => !candidate.ignored && candidate.role?.value === role &&
    candidate.name?.value === name);
  if (!node) return null;
  return (node.childIds ?? []).map((child) => texts(byId, child).join('')).filter((line) => line !== '');
}

export async function readPage(page) {
  const { nodes } = await page.send('Accessibility.getFullAXTree');
  const byId = new Map(nodes.map((node) => [node.nodeId, node]));
  const focused = nodes.filter((node) => !node.ignored &&
    (node.properties ?? []).some((property) => property.name === 'focused' && property.value.value) &&
    node.role?.value !== 'RootWebArea');
  const [field] = focused;
  return {
    screen: linesOf(nodes, byId, 'region', 'The screen as text'),
    said: linesOf(nodes, byId, 'log', 'What the game says'),
    onDemand: linesOf(nodes, byId, 'log', 'Read on demand'),
    message: nodes.filter((node) => !node.ignored && node.role?.value === 'status')
      .map((node) => texts(byId, node.nodeId).join('')).join(''),
    focused: field ? { role: field.role?.value, name: field.name?.value ?? '', description: field.description?.value ?? '' }
      : null,
    // Every control a keyboard reaches, by its role and name.
    controls: nodes.filter((node) => !node.ignored && (node.properties ?? []).some((property) =>
      property.name === 'focusable' && property.value.value) && node.role?.value !== 'RootWebArea')
      .map((node) => ({ role: node.role?.value, name: node.name?.value ?? '' })),
  };
}
