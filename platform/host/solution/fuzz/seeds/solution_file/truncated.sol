{ 'SolutionFile'
{ 'Keys'
